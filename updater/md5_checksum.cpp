/*
 * Computes a file's MD5 through OpenSSL's EVP calls and compares it with an expected text.
 * FileMatchesMd5 checks the form of the expected text first, so a malformed one costs no file
 * read, and then relies on GetMD5, which reports every failure as an empty string.
 */
#include "updater/md5_checksum.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace ondrava {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

} // namespace

std::string CMD5Checksum::GetMD5(const std::string& path) {
    // Non-blocking, so that a named pipe put in the file's place is refused rather than waited on.
    FileCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0) return std::string();
    struct stat info;
    // Checked on the open descriptor rather than on the path, so that the file tested is the one
    // read below.
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::string();

    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1) return std::string();
    auto block = std::make_unique<unsigned char[]>(kBlockBytes);
    while (true) {
        ssize_t got = ::read(file.fd, block.get(), kBlockBytes);
        // A signal can interrupt a read before any byte arrives; the same block is then asked for
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::string();
        if (got == 0) break;
        if (EVP_DigestUpdate(context.get(), block.get(), static_cast<std::size_t>(got)) != 1) return std::string();
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // MD5 gives 16 bytes, which become the 32 digits reserved below.
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1 || length != 16) return std::string();

    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3C becomes "3C".
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0x0F];
    }
    return text;
}

bool FileMatchesMd5(const std::string& path, std::string_view expected) {
    if (expected.size() != 32) return false;
    for (char c : expected) {
        if (!IsHexDigit(c)) return false;
    }
    std::string actual = CMD5Checksum::GetMD5(path);
    return !actual.empty() && actual == expected;
}

} // namespace ondrava
