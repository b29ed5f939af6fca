#include "filters/gui/cLSTFilteredEmails.h"

#include "settings/modGlobals.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace qv
{

namespace
{
constexpr int kFixedColumns = 5;
constexpr int kColumnWidth = 175;
constexpr int kIconSize = 16;
// The list's width in the sender window at its default size.
constexpr int kDesignedWidth = 552;

QImage contactIcon()
{
    if (!modGlobals::picIconUser.isNull())
        return modGlobals::picIconUser;
    // Pictures not loaded yet (a list made before start-up finished).
    QImage picture;
    modGlobals::LoadRequiredImage(QStringLiteral("imgGeneral/picIconUser.png"), picture);
    return picture;
}
} // namespace

cLSTFilteredEmails::cLSTFilteredEmails(QWidget* parent)
    : MegaListbox(parent)
    , rowPicture_(contactIcon())
{
    SetHasHeading(true);
    On.Open = [this] { Event_Open(); };
    On.CellTextPaint = [this](ListCellGraphics& g, int row, int column, int x, int y) {
        return paintCellText(g, row, column, x, y);
    };
}

void cLSTFilteredEmails::Event_Open()
{
    SetDefaultRowHeight(22);
    QFont small = font();
    if (small.pointSizeF() > 2)
        small.setPointSizeF(small.pointSizeF() - 1);
    setFont(small);
    UseAlternateRows = true;
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    SetScrollBarHorizontal(true);
    setFrameShape(QFrame::StyledPanel);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void cLSTFilteredEmails::ShowFilterContacts(const ContactList& list)
{
    const int fieldCount = static_cast<int>(list.FieldNames.size());
    SetColumnCount(kFixedColumns + fieldCount);
    const QString headings[kFixedColumns] = { QStringLiteral("First Name"), QStringLiteral("Last Name"),
        QStringLiteral("E-mail Address"), QStringLiteral("Status"), QStringLiteral("Date Subscribed") };
    for (int c = 0; c < kFixedColumns; ++c)
        SetHeading(c, headings[c]);
    for (int k = 0; k < fieldCount; ++k)
        SetHeading(kFixedColumns + k, list.FieldNames[static_cast<size_t>(k)]);
    SetColumnWidths(ColumnWidthsFor(ColumnCount()));

    // Many contacts share a subscription date (an import stamps them all):
    // the long date text is made once per date.
    QHash<double, QString> dateTexts;
    std::vector<QStringList> rows;
    std::vector<const QVBContact*> contacts;
    for (const QVBContactRef& contact : list.MyContacts()) {
        if (contact->IgnoreDuringMail())
            continue;
        QString date;
        if (const std::optional<Date> d = contact->dateSubscribed()) {
            auto it = dateTexts.find(d->TotalSeconds());
            if (it == dateTexts.end())
                it = dateTexts.insert(d->TotalSeconds(), d->LongDate());
            date = it.value();
        }
        QStringList cells;
        cells.reserve(kFixedColumns + fieldCount);
        cells << contact->FirstName() << contact->LastName() << contact->EMailAddress() << contact->Status() << date;
        for (int k = 0; k < fieldCount; ++k)
            cells << contact->CustomFieldValue(k);
        rows.push_back(std::move(cells));
        contacts.push_back(contact.get());
    }
    const int first = ListCount();
    AddRows(rows);
    for (size_t i = 0; i < contacts.size(); ++i) {
        const int number = static_cast<int>(rowOfNumber_.size());
        const int row = first + static_cast<int>(i);
        if (!numberOfContact_.emplace(contacts[i], number).second)
            continue; // a contact listed twice keeps its first row
        rowOfNumber_.push_back(row);
        SetRowTag(row, number);
    }
}

QString cLSTFilteredEmails::ColumnWidthsFor(int columnCount) const
{
    // The names, the address and the status the mailing writes share the
    // visible width, so that Status shows at the list's designed size; the
    // date and the custom fields follow at kColumnWidth, reached by the
    // horizontal scroll bar.
    const QFontMetrics fm(font());
    const int padding = 2 * fm.horizontalAdvance(QLatin1Char('M'));
    const int status = std::max({ fm.horizontalAdvance(QStringLiteral("Sent Successfully")),
                           fm.horizontalAdvance(QStringLiteral("Status")) })
        + padding;
    const int frame = 2 * frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int visible = std::max(width(), kDesignedWidth) - frame - scrollBar - 1;
    const int rest = std::max(3 * kColumnWidth / 2, visible - status);
    // The first name stands after the row picture.
    const int name = (rest - kIconSize) * 27 / 100;
    const int address = rest - kIconSize - 2 * name;
    QStringList widths { QString::number(kIconSize + name), QString::number(name), QString::number(address),
        QString::number(status) };
    for (int c = kFixedColumns - 1; c < columnCount; ++c)
        widths << QString::number(kColumnWidth);
    return widths.join(QLatin1Char(','));
}

void cLSTFilteredEmails::RefreshRowsOfContacts() const
{
    std::fill(rowOfNumber_.begin(), rowOfNumber_.end(), -1);
    for (int row = 0; row < ListCount(); ++row) {
        bool ok = false;
        const int number = RowTag(row).toInt(&ok);
        if (ok && number >= 0 && number < static_cast<int>(rowOfNumber_.size()))
            rowOfNumber_[static_cast<size_t>(number)] = row;
    }
}

int cLSTFilteredEmails::RowOfContact(const QVBContact& contact) const
{
    const auto it = numberOfContact_.find(&contact);
    if (it == numberOfContact_.end())
        return -1;
    const int number = it->second;
    auto rowHolds = [&](int row) {
        bool ok = false;
        return row >= 0 && row < ListCount() && RowTag(row).toInt(&ok) == number && ok;
    };
    int row = rowOfNumber_[static_cast<size_t>(number)];
    if (rowHolds(row))
        return row;
    // The rows were sorted (or removed) since: one pass finds them all again.
    RefreshRowsOfContacts();
    row = rowOfNumber_[static_cast<size_t>(number)];
    return rowHolds(row) ? row : -1;
}

bool cLSTFilteredEmails::SetContactStatus(const QVBContact& contact, const QString& status)
{
    const int row = RowOfContact(contact);
    const int column = GetColumnFromHeader(QStringLiteral("Status"));
    if (row < 0 || row >= ListCount() || column < 0)
        return false;
    SetCell(row, column, status);
    return true;
}

bool cLSTFilteredEmails::paintCellText(ListCellGraphics& g, int row, int column, int x, int y)
{
    // The row picture stands at the left of the first column, the text after it.
    if (column != 0 || rowPicture_.isNull() || row >= ListCount())
        return false;
    QPainter* p = g.Painter;
    const int top = (g.Height - kIconSize) / 2;
    p->drawImage(QRect(x, top, kIconSize, kIconSize), rowPicture_);
    const int left = x + kIconSize + 4;
    const QFontMetrics fm(font());
    p->setPen(g.ForeColor);
    p->setFont(font());
    p->drawText(left, y, fm.elidedText(Cell(row, column), Qt::ElideRight, std::max(0, g.Width - left - 2)));
    return true;
}

} // namespace qv
