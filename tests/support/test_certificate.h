#pragma once
// A self-signed certificate for 127.0.0.1, made at test time, for a TLS server on the loopback
// interface. Trusting it means naming its file in SSL_CERT_FILE, which OpenSSL reads as the system
// store.

#include <filesystem>
#include <string>

namespace ondrava::test {

struct TestCertificate {
    std::string certificateFile; // PEM
    std::string keyFile;         // PEM
};

TestCertificate MakeLoopbackCertificate(const std::filesystem::path& folder, const std::string& name);

// A certificate authority (self-signed, CA:TRUE) whose certificate file a client can be told to trust.
TestCertificate MakeTestAuthority(const std::filesystem::path& folder, const std::string& name);
// A server certificate for `subjectAltName` (e.g. "DNS:localhost,IP:127.0.0.1") signed by `authority`.
TestCertificate MakeSignedCertificate(const std::filesystem::path& folder, const std::string& name,
                                      const TestCertificate& authority, const std::string& subjectAltName);

} // namespace ondrava::test
