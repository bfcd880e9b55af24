#pragma once
// The process in another time zone while the object lives, then back; the
// offsets of days the course database keeps are forgotten both ways.
#include "platform/db/StoredDateTime.h"
#include <QByteArray>
#include <ctime>

class TimeZoneForTest {
public:
    explicit TimeZoneForTest(const char* zone) : saved_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        ::tzset();
        forgetLocalOffsets();
    }
    ~TimeZoneForTest()
    {
        saved_.isNull() ? qunsetenv("TZ") : qputenv("TZ", saved_);
        ::tzset();
        forgetLocalOffsets();
    }
    TimeZoneForTest(const TimeZoneForTest&) = delete;
    TimeZoneForTest& operator=(const TimeZoneForTest&) = delete;

private:
    QByteArray saved_;
};
