#pragma once
// The transport tests give the engine, its catalogues and discovery: requests to this
// machine go through the real network transport; a request for any other host is
// refused as a connection failure and noted, so a fixture can check that nothing even
// tried to leave the machine.
#include "Tessaly/AI/CorvaneAITransport.h"

#include <QHostAddress>
#include <QList>
#include <QUrl>
#include <memory>

class LoopbackTransport final : public CorvaneAITransport {
public:
    // `refused` collects the addresses of refused requests; several transports may share one.
    explicit LoopbackTransport(std::shared_ptr<QList<QUrl>> refused = std::make_shared<QList<QUrl>>())
        : m_refused(std::move(refused)) {}

    static bool isLoopback(const QUrl& url) {
        const QString host = url.host();
        return host == u"localhost" || QHostAddress(host).isLoopback();
    }

    QCoro::Task<CorvaneHTTPResponse> send(CorvaneProviderRequest request, ts::CancellationToken cancel) override {
        if (!isLoopback(request.url)) {
            m_refused->append(request.url);
            throw CorvaneTransportError(CorvaneTransportError::Kind::connection,
                                        QStringLiteral("Tests reach only this machine."));
        }
        co_return co_await m_network.send(std::move(request), std::move(cancel));
    }

    const std::shared_ptr<QList<QUrl>>& refused() const { return m_refused; }

private:
    std::shared_ptr<QList<QUrl>> m_refused;
    CorvaneNetworkTransport m_network;
};
