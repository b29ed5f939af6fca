#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// A calendar date and wall-clock time, counted as seconds since
// 1904-01-01 00:00 in local time (the epoch the stored files use).
// A date that may be missing is a std::optional<Date>.
class Date {
public:
    // The current local date and time, whole seconds.
    Date();
    static Date Now() { return Date(); }
    static Date FromTotalSeconds(double seconds);
    static Date FromDateTime(const QDateTime& local);
    // Parses "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS"; nullopt when malformed.
    static std::optional<Date> FromSQLDateTime(const QString& text);

    double TotalSeconds() const { return totalSeconds_; }
    void SetTotalSeconds(double seconds) { totalSeconds_ = seconds; }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 1 = Sunday ... 7 = Saturday.
    int DayOfWeek() const;

    QDateTime ToDateTime() const;          // local time
    QString SQLDate() const;               // "YYYY-MM-DD"
    QString SQLDateTime() const;           // "YYYY-MM-DD HH:MM:SS"
    QString ShortDate() const;             // system short date format
    QString LongDate() const;              // system long date format
    QString ShortTime() const;
    QString LongTime() const;
    QString AbbreviatedDate() const;

    friend bool operator==(const Date& a, const Date& b) { return a.totalSeconds_ == b.totalSeconds_; }
    friend auto operator<=>(const Date& a, const Date& b) { return a.totalSeconds_ <=> b.totalSeconds_; }

private:
    explicit Date(double seconds) : totalSeconds_(seconds) {}
    double totalSeconds_;
};

} // namespace qv
