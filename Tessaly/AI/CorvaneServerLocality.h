#pragma once
// Whether a model server is on this machine or the user's own network. Only such a
// server counts as local for consent, masking and the private-only switch; a
// local-server entry that points anywhere else is treated as a cloud provider.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QString>

namespace corvane {

// True for loopback ("localhost", 127.0.0.0/8, ::1) and for IP addresses of a private
// network: 10/8, 172.16/12, 192.168/16, link-local 169.254/16, IPv6 unique-local
// fc00::/7 and link-local fe80::/10 (IPv4-mapped forms included). Host names other
// than "localhost" are not trusted to stay local. Takes a base URL or a bare host.
bool isLocalNetworkAddress(const QString& baseURLOrHost);

// Whether a request to this provider at this base URL stays off the cloud: a local
// server provider (Ollama, LM Studio) whose effective address is local.
bool isLocalRoute(CorvaneProvider provider, const QString& baseURL);

}  // namespace corvane
