#pragma once
// What identifies the maker in the about and support rows: the product web address, the
// support mail address, the privacy policy and terms addresses, the developer name and
// the legal notice. They are build settings (TESSALY_MAKER_* cache variables), not
// preferences. An address is offered only when it is a valid http, https or mailto link.
#include <QString>
#include <QUrl>

namespace ts {

struct MakerInfo {
    QUrl website;
    QUrl supportMail;
    QUrl privacyPolicy;
    QUrl termsOfService;
    QString developerName;
    QString legalNotice;
};

// The build's settings, each address already checked (an invalid one is empty).
const MakerInfo& makerInfo();
// An absolute http or https address with a host, or a mailto address; empty otherwise.
QUrl makerLink(const QString& text);
// Whether a link may be handed to the desktop's opener: http, https or mailto.
bool isOpenableMakerLink(const QUrl& url);

}  // namespace ts
