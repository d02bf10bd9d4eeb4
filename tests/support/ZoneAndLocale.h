#pragma once
#include <QByteArray>
#include <QLocale>
#include <QtGlobal>

#include <ctime>

namespace testsupport {

// The process's time zone (TZ) and default locale set for as long as this lives; what was there
// before is put back at its end.
class ZoneAndLocale {
public:
    ZoneAndLocale(const char* zone, const QLocale& locale) : oldTZ_(qgetenv("TZ")) {
        setZone(zone);
        QLocale::setDefault(locale);
    }
    ~ZoneAndLocale() {
        if (oldTZ_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTZ_);
        ::tzset();
        QLocale::setDefault(oldLocale_);
    }
    ZoneAndLocale(const ZoneAndLocale&) = delete;
    ZoneAndLocale& operator=(const ZoneAndLocale&) = delete;

    static void setZone(const char* zone) {
        qputenv("TZ", zone);
        ::tzset();
    }

private:
    QByteArray oldTZ_;
    QLocale oldLocale_;
};

}  // namespace testsupport
