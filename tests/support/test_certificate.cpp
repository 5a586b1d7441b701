/*
 * Makes P-256 certificates for TLS tests and writes each with its private key as a PEM pair,
 * name.crt and name.key. MakeSelfSigned signs with the certificate's own key, while
 * MakeSignedCertificate reads an authority's pair back from its files and signs with that. Both
 * start from NewCertificate and then add issuer and extensions; the signature comes last because
 * it covers all of these. A failed check throws through Require.
 */
#include "tests/support/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace ondrava::test {
namespace {

using KeyPointer = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)>;
using CertificatePointer = std::unique_ptr<X509, void (*)(X509*)>;

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // OpenSSL takes the issuer before the subject here; for a self-signed certificate both are the
    // same object.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    // X509_add_ext stores a copy, at the end for -1, so the extension made here is still ours to
    // free.
    Require(extension != nullptr && X509_add_ext(certificate, extension, -1) == 1, "extension");
    X509_EXTENSION_free(extension);
}

// A certificate for `name` with `key`, valid from an hour ago for a day, not yet signed.
CertificatePointer NewCertificate(EVP_PKEY* key, const std::string& name) {
    CertificatePointer certificate(X509_new(), &X509_free);
    Require(certificate != nullptr, "allocation");
    X509* x = certificate.get();
    // Counts up over the whole process, so certificates made in one run differ in serial number
    // even under the same issuer name.
    static std::atomic<long> serial{1};
    // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    Require(X509_set_version(x, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(x), serial++) == 1, "serial");
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 24 * 3600);
    Require(X509_set_pubkey(x, key) == 1, "key");
    X509_NAME* subject = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name.c_str()),
                               -1, -1, 0);
    return certificate;
}

TestCertificate WriteFiles(const std::filesystem::path& folder, const std::string& name, X509* certificate,
                           EVP_PKEY* key) {
    TestCertificate files{(folder / (name + ".crt")).string(), (folder / (name + ".key")).string()};
    std::FILE* out = std::fopen(files.certificateFile.c_str(), "w");
    Require(out != nullptr && PEM_write_X509(out, certificate) == 1, "certificate file");
    std::fclose(out);
    out = std::fopen(files.keyFile.c_str(), "w");
    // Without a cipher the key is written unencrypted, so reading it back needs no passphrase.
    Require(out != nullptr && PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
            "key file");
    std::fclose(out);
    return files;
}

TestCertificate MakeSelfSigned(const std::filesystem::path& folder, const std::string& name,
                               const char* subjectAltName) {
    KeyPointer key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Require(key != nullptr, "allocation");
    CertificatePointer certificate = NewCertificate(key.get(), name);
    X509* x = certificate.get();
    // Issuer and subject are the same name, which marks the certificate as self-signed.
    Require(X509_set_issuer_name(x, X509_get_subject_name(x)) == 1, "issuer");
    AddExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    // An authority passes null and gets no alternative name.
    if (subjectAltName) AddExtension(x, x, NID_subject_alt_name, subjectAltName);
    Require(X509_sign(x, key.get(), EVP_sha256()) > 0, "signature");
    return WriteFiles(folder, name, x, key.get());
}

} // namespace

TestCertificate MakeLoopbackCertificate(const std::filesystem::path& folder, const std::string& name) {
    // The address must be the host in LoopbackServer's BaseUrl, since clients compare an IP host
    // with the IP entries.
    return MakeSelfSigned(folder, name, "IP:127.0.0.1");
}

TestCertificate MakeTestAuthority(const std::filesystem::path& folder, const std::string& name) {
    return MakeSelfSigned(folder, name, nullptr);
}

TestCertificate MakeSignedCertificate(const std::filesystem::path& folder, const std::string& name,
                                      const TestCertificate& authority, const std::string& subjectAltName) {
    std::FILE* in = std::fopen(authority.certificateFile.c_str(), "r");
    Require(in != nullptr, "authority certificate file");
    CertificatePointer issuer(PEM_read_X509(in, nullptr, nullptr, nullptr), &X509_free);
    std::fclose(in);
    in = std::fopen(authority.keyFile.c_str(), "r");
    Require(in != nullptr, "authority key file");
    KeyPointer issuerKey(PEM_read_PrivateKey(in, nullptr, nullptr, nullptr), &EVP_PKEY_free);
    std::fclose(in);
    // The PEM readers return null for content they cannot parse, so both results are checked
    // before use.
    Require(issuer != nullptr && issuerKey != nullptr, "authority");

    KeyPointer key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    Require(key != nullptr, "allocation");
    CertificatePointer certificate = NewCertificate(key.get(), name);
    X509* x = certificate.get();
    // The issuer name must equal the authority's subject, because a verifier finds the signing
    // certificate by it.
    Require(X509_set_issuer_name(x, X509_get_subject_name(issuer.get())) == 1, "issuer");
    // CA:FALSE means that this certificate cannot vouch for others in a chain.
    AddExtension(x, issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(x, issuer.get(), NID_subject_alt_name, subjectAltName.c_str());
    // The authority's key signs, but the new key goes into the certificate and its key file.
    // X509_sign returns the signature's size, hence the test for more than zero.
    Require(X509_sign(x, issuerKey.get(), EVP_sha256()) > 0, "signature");
    return WriteFiles(folder, name, x, key.get());
}

} // namespace ondrava::test
