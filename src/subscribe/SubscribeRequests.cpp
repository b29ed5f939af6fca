/*
 * Builds the key-and-value forms posted to the subscription web service and normalises the short
 * name and password the publisher types. Each form function returns a Form whose first pair is "f"
 * with the service's function word, followed by "l" with the short name. The create and modify
 * forms share one builder, so both send the same keys in the same order. List details pass through
 * EncodeEntities, while the custom fields form sends its row values and the password as they are.
 * UserAgent supplies the header the sending socket is given.
 */
#include "subscribe/SubscribeRequests.h"

#include <QCoreApplication>

namespace qv::SubscribeRequests
{

namespace
{
// Shared by CreateList and ModifyList, which differ only in the function word. Every detail is
// entity-encoded; the short name is sent as it is.
Form ListForm(const QString& function, const QString& shortName, const ListDetails& d)
{
    Form form { { QStringLiteral("f"), function }, { QStringLiteral("l"), shortName },
        { QStringLiteral("ln"), EncodeEntities(d.listName) }, { QStringLiteral("ld"), EncodeEntities(d.description) },
        { QStringLiteral("lp"), EncodeEntities(d.password) }, { QStringLiteral("su"), EncodeEntities(d.siteURL) },
        { QStringLiteral("lo"), EncodeEntities(d.owner) }, { QStringLiteral("le"), EncodeEntities(d.ownerEmail) },
        { QStringLiteral("wn"), EncodeEntities(d.siteName) } };
    // An empty welcome message leaves out the "wm" key entirely rather than sending an empty
    // value.
    if (!d.welcome.isEmpty())
        form.append({ QStringLiteral("wm"), EncodeEntities(d.welcome) });
    return form;
}
} // namespace

QString FormatListId(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Example: "My List 2!" becomes "my-list-2". The blanks turn into "-" before the filter, so
    // they survive it; "M" and "L" are lower-cased; "!" is dropped.
    for (QChar c : text) {
        if (c == QLatin1Char(' '))
            c = QLatin1Char('-');
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-')
            out.append(c);
        else if (u >= u'A' && u <= u'Z')
            out.append(QChar(u - u'A' + u'a'));
    }
    return out;
}

QString FormatListPassword(const QString& text) { return text.trimmed(); }

QString EncodeEntities(const QString& text)
{
    // toHtmlEscaped covers &, <, > and the double quote. The apostrophe is replaced afterwards, so
    // the & of "&#39;" is not escaped again: "Tom's <list>" becomes "Tom&#39;s &lt;list&gt;".
    QString out = text.toHtmlEscaped();
    out.replace(QLatin1Char('\''), QStringLiteral("&#39;"));
    return out;
}

Form ShortNameCheck(const QString& shortName)
{
    return { { QStringLiteral("f"), QStringLiteral("le") }, { QStringLiteral("l"), shortName } };
}

Form CreateList(const QString& shortName, const ListDetails& details)
{
    return ListForm(QStringLiteral("c"), shortName, details);
}

Form ModifyList(const QString& shortName, const ListDetails& details)
{
    return ListForm(QStringLiteral("ml"), shortName, details);
}

Form CustomFields(const QString& shortName, const QString& password, const std::vector<CustomFieldRow>& rows)
{
    Form form { { QStringLiteral("f"), QStringLiteral("cf") }, { QStringLiteral("l"), shortName },
        { QStringLiteral("lp"), password } };
    // Row i adds keys suffixed with i, and its sort value is that same index, so the table's row
    // order is the order the service is given.
    for (size_t i = 0; i < rows.size(); ++i) {
        const CustomFieldRow& r = rows[i];
        const QString n = QString::number(i);
        // Blanks are removed and the type is lower-cased, so the default type "Text" is sent as
        // "text".
        QString type = r.type;
        type.remove(QLatin1Char(' '));
        // A check-box value cell sends TRUE or FALSE from its check state and ignores its text;
        // any other cell sends its text unchanged.
        const QString value
            = r.valueIsCheckBox ? (r.valueChecked ? QStringLiteral("TRUE") : QStringLiteral("FALSE")) : r.value;
        form.append({ QStringLiteral("field") + n, r.name });
        form.append({ QStringLiteral("type") + n, type.toLower() });
        form.append({ QStringLiteral("value") + n, value });
        form.append({ QStringLiteral("req") + n, r.required ? QStringLiteral("1") : QStringLiteral("0") });
        form.append({ QStringLiteral("show") + n, r.show ? QStringLiteral("1") : QStringLiteral("0") });
        form.append({ QStringLiteral("sort") + n, n });
    }
    return form;
}

Form GetDetails(const QString& shortName, const QString& password)
{
    return { { QStringLiteral("f"), QStringLiteral("gd") }, { QStringLiteral("l"), shortName },
        { QStringLiteral("lp"), password } };
}

QString UserAgent()
{
    // Without an application version, the agent is the bare program name rather than the name
    // followed by "/" and nothing.
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("Quillvane") : QStringLiteral("Quillvane/") + version;
}

} // namespace qv::SubscribeRequests
