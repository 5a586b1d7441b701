#include "tests/app/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ondrava::test {
namespace {

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

// The certificate is given as both issuer and subject because it signs itself. X509_add_ext stores
// a copy, so the extension made here is freed here; -1 appends it.
void AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    Require(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

} // namespace

TestCertificate MakeLoopbackCertificate(const std::filesystem::path& folder, const std::string& name) {
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, void (*)(X509*)> certificate(X509_new(), &X509_free);
    Require(key && certificate, "allocation");
    X509* x = certificate.get();
    static long serial = 1;
    // Version 2 is the encoding of X.509 v3, which extensions need. The serial grows with each
    // call in one process: 1, 2, 3.
    Require(X509_set_version(x, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(x), serial++) == 1, "serial");
    // Valid from an hour ago, so a slightly slow clock still accepts it, until a day ahead.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    Require(X509_set_pubkey(x, key.get()) == 1, "key");
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name.c_str()), -1, -1, 0);
    Require(X509_set_issuer_name(x, subject) == 1, "issuer");
    AddExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    // A client that connects by address checks this entry, not the common name.
    AddExtension(x, NID_subject_alt_name, "IP:127.0.0.1");
    Require(X509_sign(x, key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate files{(folder / (name + ".crt")).string(), (folder / (name + ".key")).string()};
    std::FILE* out = std::fopen(files.certificateFile.c_str(), "w");
    Require(out != nullptr && PEM_write_X509(out, x) == 1, "certificate file");
    std::fclose(out);
    out = std::fopen(files.keyFile.c_str(), "w");
    // No cipher is given, so the key is written unencrypted and loads without a passphrase.
    Require(out != nullptr && PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "key file");
    std::fclose(out);
    return files;
}

} // namespace ondrava::test
