/*
 * Keeps exceptions from handlers out of Qt's event dispatch by logging them, and puts the
 * translator for Qt's texts in place at start and after each language change.
 */
#include "app/startup/ZamoApplication.h"

#include <cstdlib>
#include <exception>

#include "core/Errors.h"
#include "shell/i18n/I18nService.h"
#include "shell/platform/FullscreenDiagnostics.h"

namespace zamo {

ZamoApplication::ZamoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    language_ = ScopedSubscription(I18nService::Instance().LanguageChanged, [this] { followLanguage(); });
    followLanguage();
}

void ZamoApplication::followLanguage() {
    // On the first call nothing is installed yet and the removal has no effect; later it prevents
    // the same translator from being listed twice.
    removeTranslator(&qtTexts_);
    installTranslator(&qtTexts_);
}

bool ZamoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        FullscreenDiagnostics::Write(
            "Unhandled exception in an event handler; exception=" + DescribeException(std::current_exception()), true);
        return false;
    }
}

void ZamoApplication::OnTerminate() {
    // Terminate can also be reached with no exception in flight; the pointer is then null and
    // "none" is logged.
    const auto error = std::current_exception();
    FullscreenDiagnostics::Write("AppDomain unhandled exception. terminating=True; exception=" +
                                     (error ? DescribeException(error) : std::string("none")),
                                 true);
    std::abort();
}

}  // namespace zamo
