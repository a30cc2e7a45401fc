#pragma once

#include <QApplication>
#include "app/startup/QtTextTranslator.h"
#include "core/Event.h"

namespace zamo {

// The application object: a QApplication that keeps exceptions out of Qt.
// A handler that throws is logged to the diagnostics log with its stack and
// the event counts as not handled; Qt's own frames are never unwound.
class ZamoApplication final : public QApplication {
    Q_OBJECT
public:
    ZamoApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Logs an exception that would end the process ("AppDomain unhandled
    // exception. terminating=True; ..."), then aborts. Installed with
    // std::set_terminate by the entry point.
    [[noreturn]] static void OnTerminate();

private:
    // Qt's own texts (the colour and file dialogs, a text box's menu) in the
    // interface language: installed again on every switch, which has Qt's
    // widgets read their texts anew.
    void followLanguage();

    QtTextTranslator qtTexts_;
    ScopedSubscription language_;
};

}  // namespace zamo
