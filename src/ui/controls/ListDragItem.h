#pragma once

#include <QString>
#include <QUrl>

class QMimeData;

namespace qv
{

// One item of a drag that arrives over a MegaListbox. A drag of files or
// links carries one item per URL; any other drag is one item. Data is the
// whole drag's payload, valid only during the event that passes the item.
class ListDragItem
{
public:
    const QMimeData* Data = nullptr;
    // Position of this item in the drag (0 first) and the number of items.
    int Index = 0;
    int Count = 1;
    // The item's URL, for a drag of files or links; empty otherwise.
    QUrl Url;
    // The item's text: the URL's local path or text for a URL item, the
    // drag's text otherwise.
    QString Text;
    // True when the drag started in the same list.
    bool FromSameList = false;
};

} // namespace qv
