/*
 * Checks which server addresses count as being on the local network, and that a route is local
 * only when both its provider and its address are. The decision rests on the address text: IP
 * literals in loopback, private and link-local ranges pass, and so does the name localhost, with
 * or without scheme and port.
 */
#include "Tessaly/AI/CorvaneServerLocality.h"

#include <gtest/gtest.h>

TEST(CorvaneServerLocality, LoopbackAndPrivateAddressesOnly) {
    const char* local[] = {
        "http://localhost:11434",
        "http://LOCALHOST:1234/",
        "http://127.0.0.1:11434",
        "http://127.8.9.10",
        "http://[::1]:11434",
        "http://192.168.1.20:11434",
        "http://10.0.0.5:1234",
        "http://172.16.0.1",
        "http://172.31.255.254",
        "http://169.254.3.4:80",
        "http://[fd12:3456::1]:11434",
        "http://[fe80::1]",
        "http://[::ffff:192.168.0.2]:1234",
        "192.168.0.10",
        "192.168.0.10:1234",
        "localhost",
    };
    for (const char* text : local) EXPECT_TRUE(corvane::isLocalNetworkAddress(QString::fromUtf8(text))) << text;

    const char* cloud[] = {
        "https://ollama.com",         "http://172.32.0.1:11434",
        "http://8.8.8.8:11434",       "http://100.64.0.1",
        "http://gpu-box.local:11434", "http://localhost.example.com",
        "http://127.0.0.1.nip.io",    "http://192.168.1.5@evil.example:11434",
        "http://[2001:db8::1]",       "",
        "not a url at all",           "http://0.0.0.0:11434",
    };
    for (const char* text : cloud) EXPECT_FALSE(corvane::isLocalNetworkAddress(QString::fromUtf8(text))) << text;
}

TEST(CorvaneServerLocality, OnlyLocalProvidersAtLocalAddressesAreLocalRoutes) {
    EXPECT_TRUE(corvane::isLocalRoute(CorvaneProvider::ollamaLocal, QStringLiteral("http://localhost:11434")));
    EXPECT_TRUE(corvane::isLocalRoute(CorvaneProvider::lmStudio, QStringLiteral("http://192.168.1.7:1234")));
    // The Ollama cloud or a remote LM Studio is a cloud route.
    EXPECT_FALSE(corvane::isLocalRoute(CorvaneProvider::ollamaLocal, QStringLiteral("https://ollama.com")));
    EXPECT_FALSE(corvane::isLocalRoute(CorvaneProvider::lmStudio, QStringLiteral("https://lm.example.net")));
    // A cloud provider pointed at loopback (a test server, a proxy) is still a cloud provider.
    EXPECT_FALSE(corvane::isLocalRoute(CorvaneProvider::openAI, QStringLiteral("http://127.0.0.1:8080")));
}
