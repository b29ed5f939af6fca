#pragma once

#include <QObject>
#include <QPointer>

namespace qv
{

// The one re-entrancy rule of the SMTP, POP3 and HTTP sockets.
//
// A socket reports through signals, and a handler may do anything with it:
// end the connection, ask for a new one, or let the socket go (each socket's
// header says how). So a socket that emits:
//  1. puts its own state in order first: what it reports is taken out of its
//     members before the emit, never walked while emitting;
//  2. takes a ConnectionTicket before the emit and, after it, goes on only
//     while the ticket is Valid(): the socket still exists and the
//     connection the work belongs to is still the current one;
//  3. starts work a handler asks for (a new connection, or more messages)
//     from the event loop, after the event being reported has been dealt
//     with, never under the code that is still reporting it.
// The socket counts its connections in a generation number that changes at
// every start and end of a connection.
//
//     const ConnectionTicket ticket(this, generation_);
//     emit MessageSent(message);
//     if (!ticket.Valid())
//         return;
class ConnectionTicket
{
public:
    ConnectionTicket(const QObject* owner, const quint64& generation)
        : owner_(owner)
        , counter_(&generation)
        , taken_(generation)
    {
    }

    // False once the owner is gone or its connection has ended or changed.
    bool Valid() const { return !owner_.isNull() && *counter_ == taken_; }

private:
    QPointer<const QObject> owner_;
    const quint64* counter_; // a member of owner_: read only while it exists
    quint64 taken_;
};

} // namespace qv
