// Growing inputs of the address-book and web imports, each at four sizes
// doubling from the first: the time per unit of input stays flat when the
// work grows linearly (a quadratic one doubles from row to row).
// - a vCard file of many cards (with groups, labels and categories);
// - one card whose quoted-printable value runs over many soft line breaks;
// - one card with many labelled addresses (item1.EMAIL + item1.X-ABLabel);
// - one card with many categories;
// - DecodeHTMLEntities over a value of '&' only (a reference never closed);
// - the web import's reply of many subscribers, received by its page.
// Run: QT_QPA_PLATFORM=offscreen bench_AddressBookImport [scale]   (default 1)

#include "BenchTiming.h"
#include "framework/addressbook/VCardParser.h"
#include "framework/net/HTTPSocketVRX.h"
#include "model/HTMLEntities.h"
#include "transfer/gui/ccImportWeb.h"

#include <QApplication>
#include <cstdio>
#include <functional>

using namespace qv;
using qv::bench::BestOf;

namespace
{

// A row per size: units, seconds, microseconds per unit.
void Growth(const char* what, int first, const std::function<double(int)>& run)
{
    std::printf("%s\n", what);
    double previous = 0;
    for (int units = first, i = 0; i < 4; units *= 2, ++i) {
        const double seconds = run(units);
        const double perUnit = seconds / units * 1e6;
        std::printf("  %10d units %9.4f s %9.4f us/unit", units, seconds, perUnit);
        if (previous > 0)
            std::printf("   x%.2f per unit", perUnit / previous);
        std::printf("\n");
        previous = perUnit;
    }
}

double ParseAndRead(const QByteArray& data)
{
    return BestOf(3, [&] {
        for (const VCard& card : VCardParser::Parse(data))
            VCardParser::Person(card);
    });
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;

    Growth("vCard file, cards", 5000 * scale, [](int n) {
        QByteArray data;
        for (int i = 0; i < n; ++i)
            data += "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u" + QByteArray::number(i) + "\r\nN:Lee;Ann;;;\r\n"
                + "item1.EMAIL;TYPE=INTERNET:ann" + QByteArray::number(i) + "@example.com\r\nitem1.X-ABLabel:Club\r\n"
                + "EMAIL;TYPE=HOME:ann@home.example\r\nCATEGORIES:Friends,Chess\r\nEND:VCARD\r\n";
        return ParseAndRead(data);
    });
    Growth("one quoted-printable value, soft line breaks", 20000 * scale, [](int n) {
        QByteArray data = "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:";
        for (int i = 0; i < n; ++i)
            data += "abc=3D=\r\n";
        data += "end\r\nEND:VCARD\r\n";
        return ParseAndRead(data);
    });
    Growth("one card, labelled addresses", 5000 * scale, [](int n) {
        QByteArray data = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\n";
        for (int i = 0; i < n; ++i) {
            const QByteArray item = "item" + QByteArray::number(i);
            data += item + ".EMAIL:a" + QByteArray::number(i) + "@example.com\r\n" + item + ".X-ABLabel:L"
                + QByteArray::number(i) + "\r\n";
        }
        return ParseAndRead(data + "END:VCARD\r\n");
    });
    Growth("one card, categories", 20000 * scale, [](int n) {
        QByteArray data = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nCATEGORIES:";
        for (int i = 0; i < n; ++i)
            data += "c" + QByteArray::number(i) + ",";
        return ParseAndRead(data + "last\r\nEND:VCARD\r\n");
    });
    Growth("DecodeHTMLEntities, '&' characters", 250000 * scale, [](int n) {
        const QString text(n, u'&');
        return BestOf(3, [&] { DecodeHTMLEntities(text); });
    });
    Growth("web import reply received by its page, subscribers", 12500 * scale, [](int n) {
        QByteArray body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><reply><listid>news</listid>"
                          "<subscribed>1</subscribed><users>";
        for (int i = 0; i < n; ++i)
            body += "<user><FirstName>Ann &amp;amp; Bo</FirstName><LastName>Lee</LastName><email>user"
                + QByteArray::number(i) + "@example.com</email><cfield1>a</cfield1><dateSubscribed>2020-05-04 "
                + "10:00:00</dateSubscribed></user>";
        body += "</users></reply>";
        ccImportWeb page;
        InternetHeaders headers;
        headers.AppendHeader(QStringLiteral("Content-Type"), QStringLiteral("text/xml; charset=UTF-8"));
        return BestOf(3, [&] {
            emit page.HTTPImporter()->PageReceived(QStringLiteral("https://example.test/"), 200, headers, body);
        });
    });
    return 0;
}
