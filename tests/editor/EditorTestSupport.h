#pragma once

#include "editor/GapBuffer.h"
#include "editor/LineManager.h"
#include "editor/Message.h"
#include "editor/MessageRouter.h"
#include "editor/TextLine.h"
#include "editor/iMessageReceiver.h"

#include <QString>
#include <vector>

namespace qv::test
{

// One received message, flattened.
struct Received {
    const void* sender;
    int kind;
    QVariant a;
    QVariant b;
};

// Records every message it receives.
class RecordingReceiver : public iMessageReceiver
{
public:
    void receiveMessage(Message& m) override { got.push_back({ m.Sender(), m.Kind(), m.Info(2), m.Info(3) }); }
    int count(int kind) const
    {
        int n = 0;
        for (const auto& r : got)
            n += r.kind == kind ? 1 : 0;
        return n;
    }
    std::vector<Received> got;
};

// A line as (offset, length, delimiter length).
struct LineShape {
    int offset;
    int length;
    int delimiter;
    bool operator==(const LineShape&) const = default;
};

inline std::vector<LineShape> Shapes(const LineManager& table)
{
    std::vector<LineShape> out;
    for (LineIndex i = 0; i < table.Count(); ++i) {
        const auto line = table.getLine(i);
        out.push_back({ line->offset(), line->length(), line->delimiterLength });
    }
    return out;
}

// The straightforward split: CR LF, lone CR and LF end a line; the rest after
// the last delimiter is the last line. Counted in code points.
inline std::vector<LineShape> PlainSplit(const QString& text)
{
    std::vector<LineShape> out;
    const std::u32string chars = text.toStdU32String();
    int start = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
        int d = 0;
        if (chars[i] == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n')
            d = 2;
        else if (chars[i] == U'\r' || chars[i] == U'\n')
            d = 1;
        if (d == 0)
            continue;
        const int end = static_cast<int>(i) + d;
        out.push_back({ start, end - start, d });
        start = end;
        i += static_cast<size_t>(d - 1);
    }
    out.push_back({ start, static_cast<int>(chars.size()) - start, 0 });
    return out;
}

// A store and its line table with a recording receiver subscribed.
struct Editor {
    GapBuffer store;
    LineManager table { store, 4 };
    RecordingReceiver receiver;

    Editor() { MessageRouter::Subscribe(&receiver, &table); }
    explicit Editor(const QString& text)
        : Editor()
    {
        load(text);
    }
    void load(const QString& text)
    {
        store.setText(text);
        table.setText(store.Length());
    }
    void replace(int offset, int length, const QString& text)
    {
        store.replace(offset, length, text);
        table.replace(offset, length, text);
    }
    void insert(int offset, const QString& text) { replace(offset, 0, text); }
    void remove(int offset, int length)
    {
        store.remove(offset, length);
        table.remove(offset, length);
    }
};

} // namespace qv::test
