// Which pages become business cards: real cards carry more than one way to reach their
// person; receipts, order mails and notes with a number in them are not cards.
#include "Tessaly/Documents/CaptureExtraction.h"

#include <gtest/gtest.h>

TEST(CaptureKind, CardsAreCardsAndOrderMailsAreNot) {
    // The order mail has an address and a ten-digit number, and the tracking mail a site and a
    // long run of digits, yet neither is a card. These near misses guard against counting any
    // digits as a phone number, so a looser pattern for cards has to be tried against them.
    const struct {
        const char* what;
        const char* text;
        // The cafe receipt also has a phone number and a street address; its total must outweigh
        // both.
        CaptureKind kind;
    } cases[] = {
        {"UK card",
         "Jane Roe\nSenior Designer\nStudio North Ltd\nT +44 20 7946 0958\nM 07700 900123\n"
         "jane.roe@studionorth.co.uk\nstudionorth.co.uk",
         CaptureKind::businessCard},
        {"US card",
         "MICHAEL CHEN\nAttorney at Law\nChen & Park LLP\n500 Market St, Suite 200\nSan Francisco, CA 94105\n"
         "(415) 555-0132\nmchen@chenpark.com",
         CaptureKind::businessCard},
        {"German card", "Dr. Anna Schmidt\nGeschäftsführerin\nBeispiel GmbH\nTel. 030 1234567\nwww.beispiel.de",
         CaptureKind::businessCard},
        {"shipping mail", "Order 1234567 shipped\nYour parcel is on its way and should arrive on Thursday.",
         CaptureKind::document},
        {"order mail with a support address",
         "Thanks for your order!\nOrder number: 1002003004\nWe will let you know when it ships.\n"
         "Questions? help@shop.example.com",
         CaptureKind::document},
        {"tracking mail",
         "Hi Sam,\nparcel 9400 1000 0000 0000 0000 00 is out for delivery.\nTrack it at example.com/track",
         CaptureKind::document},
        {"note with an invoice number", "Call Bob about invoice 2024-000123\nand the 1234567 reference",
         CaptureKind::document},
        {"cafe receipt",
         "CORNER CAFE\n12 High St, London\nTel 020 7946 0018\nLatte 3.20\nTOTAL 3.20\n"
         "VAT No GB 123 4567 89",
         CaptureKind::receipt},
    };
    // The texts are plain char strings holding UTF-8, such as the umlaut in the German card, so
    // they are decoded explicitly. Only the kind is compared here.
    for (const auto& c : cases) EXPECT_EQ(extractOnDevice(QString::fromUtf8(c.text)).kind, c.kind) << c.what;
}
