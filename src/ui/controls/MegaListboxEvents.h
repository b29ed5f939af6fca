#pragma once

#include "ui/controls/ListCellGraphics.h"
#include "ui/controls/ListDragItem.h"

#include <QString>
#include <any>
#include <functional>
#include <pugixml.hpp>

namespace qv
{

class cListButton;

// The events a MegaListbox raises to its owner (the window that places it,
// or a subclass). An owner sets the handlers it wants; an event without a
// handler counts as returning false, 0 or the empty text. Rows and columns
// are indexes from 0, -1 meaning none; x and y are in the list's own
// coordinates unless an event says otherwise.
struct MegaListboxEvents {
    // End of the list's menu enabling.
    std::function<void()> EnableMenuItems;
    // A single click on a cell (x, y relative to the cell). True: handled, the
    // list does not select or edit.
    std::function<bool(int row, int column, int x, int y)> CellClick;
    // A second click on the same cell within the double-click time (with
    // UseDoubleClick). True: handled.
    std::function<bool(int row, int column)> CellDoubleClick;
    std::function<void()> Open;
    // True: the text is drawn; the list draws nothing more.
    std::function<bool(ListCellGraphics& g, int row, int column, int x, int y)> CellTextPaint;
    // True: the background is done.
    std::function<bool(ListCellGraphics& g, int row, int column)> CellBackgroundPaint;
    // A check box was clicked or an edited cell was committed.
    std::function<void(int row, int column)> CellAction;
    // An option picked from a cell's options menu is in the cell.
    std::function<void(int row, int column, const QString& value, int index)> CellOptionChange;
    std::function<void(int row, int column)> CellMouseOver;
    std::function<void()> CellMouseOut;
    std::function<void(int x, int y)> MouseMove;
    std::function<void(int row, int column)> CellMouseEnter;
    // Declared for owners; the list itself never raises it.
    std::function<void(int row, int column)> CellMouseExit;
    // First step of every selection change. True: stop.
    std::function<bool(int previousRow)> LastSelectedRow;
    std::function<void()> Change;
    // Before a cell's options menu opens (x, y relative to the cell). True:
    // no menu; the click goes on as a plain click.
    std::function<bool(int row, int column, int x, int y)> ShowMenuHere;
    // Once per dropped item.
    std::function<void(int row, const ListDragItem& item)> DroppedOnRow;
    std::function<void(cListButton* button, int row)> ListButtonAction;
    // A mouse-down that hits no row button. True: handled.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int row)> DraggingOverRow;
    // True: no drop-target highlight, and the drop is refused.
    std::function<bool(int row, const ListDragItem& item)> PreventHighlightOnDragOver;
    std::function<void(ListCellGraphics& g, int row, int column)> PreBackGroundPaint;
    std::function<QString(int row)> GetButtonCaption;
    std::function<void(int x, int y)> MouseUp;
    // A key the list did not consume (one character; see MegaListbox::KeyText).
    // True: consumed.
    std::function<bool(const QString& key)> KeyDown;
    // Once per row while AsXML builds its document. True: the owner wrote the
    // row. root may be replaced; extra is the owner's, kept for the export.
    std::function<bool(int row, pugi::xml_node& root, pugi::xml_document& doc, std::any& extra)> AddRowToXML;
    std::function<void(int row)> DoubleClick;
    // The delete (backspace) key. True: consumed.
    std::function<bool()> DeleteKey;
    // A key typed into a cell being edited. True: consumed.
    std::function<bool(int row, int column, const QString& key)> CellKeyDown;
    std::function<void(int row)> SelectionChanged;
    // A click on a heading. True: do not sort.
    std::function<bool(int column)> SortColumn;
    std::function<void(int delta)> scrolledX;
    // A wheel movement the list can scroll by. True: the list does not scroll.
    std::function<bool(int x, int y, int deltaX, int deltaY)> MouseWheel;
    std::function<void()> Close;
    std::function<void()> GotFocus;
    std::function<void()> LostFocus;
    // A wheel movement the list cannot scroll by.
    std::function<void(int x, int y, int deltaX, int deltaY)> PassToWindowMouseWheel;
};

} // namespace qv
