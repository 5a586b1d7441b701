#pragma once
// The name lookup of the cloud server's host, within a call's deadline.
//
// The system's lookup (getaddrinfo) has no time limit of its own: a resolver that does not answer
// would hold a call, and the logout at exit, for as long as it likes. The lookup therefore runs on
// a thread of its own that the caller waits for only until its deadline, or until it is told to
// give up; a lookup given up finishes unseen and frees what it holds itself.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ondrava {

// The blocking lookup itself: the numeric addresses of `host` for a TCP connection to `port`, in
// the order to try them; empty when the name has none. Tests install one that stalls or fails.
using HostLookupCall = std::function<std::vector<std::string>(const std::string& host, int port)>;

// The system's lookup (getaddrinfo, addresses as getnameinfo writes them).
std::vector<std::string> SystemHostLookup(const std::string& host, int port);

// Installs `call` for every later lookup (an empty one puts the system's back) and returns the one
// it replaces.
HostLookupCall InstallHostLookup(HostLookupCall call);

// The addresses of `host`, or nothing when the name has none, when the deadline passes first, when
// `giveUp` turns true first (it is looked at every few milliseconds) or when no thread can be had.
std::optional<std::vector<std::string>> LookUpHost(const std::string& host, int port,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   const std::atomic<bool>& giveUp);

} // namespace ondrava
