// An update server on the loopback interface that stalls, run by the tests as a process of its own so
// that nothing it does to signals reaches the program under test.
//
// Usage: stalling_update_server <certificate.pem> <key.pem> <stall|offer>
// Prints "port <n>" once it listens, "request <path>" for each request and "closed <path>" when the
// client drops a stalled connection. Every answer announces more body than it sends:
//  - "update_pc.txt": in "stall" mode the headers and the start of the file, then nothing; in "offer"
//    mode the whole file, offering version 999 as the package "p.zip" from this server;
//  - any other path: the headers of a 100,000-byte file and its first 25,000 bytes, then nothing.
// It runs until it is killed.

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

std::mutex printMutex;

void Print(const std::string& line) {
    std::lock_guard lock(printMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool SendAll(SSL* ssl, const std::string& bytes) {
    return bytes.empty() ||
           SSL_write(ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
}

// The request line's path, once the whole header has arrived.
std::string ReadRequestPath(SSL* ssl) {
    std::string header;
    char block[1024];
    while (header.find("\r\n\r\n") == std::string::npos && header.size() < 65536) {
        int got = SSL_read(ssl, block, sizeof block);
        if (got <= 0) return std::string();
        header.append(block, static_cast<std::size_t>(got));
    }
    std::size_t start = header.find(' ');
    std::size_t end = header.find(' ', start + 1);
    if (start == std::string::npos || end == std::string::npos) return std::string();
    return header.substr(start + 1, end - start - 1);
}

void Serve(SSL_CTX* context, int client, bool offer, int port) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) == 1) {
        const std::string path = ReadRequestPath(ssl);
        Print("request " + path);
        const bool info = path.size() >= 13 && path.compare(path.size() - 13, 13, "update_pc.txt") == 0;
        if (info && offer) {
            const std::string file =
                "[ONDRAVA_FLAG]:=999}[ONDRAVA_INFO]:=new}[ONDRAVA_URL]:=https://127.0.0.1:" +
                std::to_string(port) +
                "/pkg/}[ONDRAVA_FILE]:=p.zip}[ONDRAVA_LENGTH]:=100000}"
                "[ONDRAVA_MD5]:=00000000000000000000000000000000}[ONDRAVA_DEST]:=a,b}";
            SendAll(ssl,
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                        std::to_string(file.size()) + "\r\n\r\n" + file);
            SSL_shutdown(ssl);
        } else {
            const std::string start = info ? std::string("[ONDRAVA_FLAG]:=") : std::string(25000, 'p');
            const std::size_t announced = info ? 4096 : 100000;
            SendAll(ssl, "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(announced) + "\r\n\r\n" + start);
            // Nothing more is sent; the read ends when the client goes.
            char block[1024];
            while (SSL_read(ssl, block, sizeof block) > 0) {
            }
            Print("closed " + path);
        }
    }
    SSL_free(ssl);
    ::close(client);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <certificate.pem> <key.pem> <stall|offer>\n", argv[0]);
        return 2;
    }
    // This server's own writes to a client that went must not end it.
    ::signal(SIGPIPE, SIG_IGN);
    const bool offer = std::strcmp(argv[3], "offer") == 0;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (context == nullptr || SSL_CTX_use_certificate_file(context, argv[1], SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(context, argv[2], SSL_FILETYPE_PEM) != 1) {
        ERR_print_errors_fp(stderr);
        return 1;
    }
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        std::perror("listen");
        return 1;
    }
    const int port = ntohs(address.sin_port);
    Print("port " + std::to_string(port));
    for (;;) {
        int client = ::accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        std::thread(Serve, context, client, offer, port).detach();
    }
}
