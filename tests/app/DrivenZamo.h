#pragma once

// The real executable driven through its test driver (ZAMO_TEST_DRIVER=1),
// offscreen, with configuration and state folders under home: requests go
// to its standard input, one a line, and each answer comes back as a line
// on its standard output.

#include <QDir>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace zamo {

class DrivenZamo {
public:
    explicit DrivenZamo(const QString& home) {
        QDir().mkpath(home + "/config");
        QDir().mkpath(home + "/state");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("XDG_CONFIG_HOME", home + "/config");
        environment.insert("XDG_STATE_HOME", home + "/state");
        environment.insert("ZAMO_NO_SPLASH", "1");
        environment.insert("ZAMO_TEST_DRIVER", "1");
        process_.setProcessEnvironment(environment);
        process_.start(QStringLiteral(ZAMO_EXECUTABLE), {});
    }
    ~DrivenZamo() {
        process_.kill();
        process_.waitForFinished(10000);
    }

    // The answer after "ok"; an error or no answer fails the test.
    QString Ask(const QString& request) {
        process_.write((request + '\n').toUtf8());
        for (;;) {
            while (!process_.canReadLine())
                if (!process_.waitForReadyRead(30000)) {
                    ADD_FAILURE() << "no answer to " << request.toStdString() << "\n"
                                  << process_.readAllStandardError().toStdString();
                    return {};
                }
            const QString line = QString::fromUtf8(process_.readLine()).trimmed();
            if (line == "ok" || line.startsWith("ok ")) return line.mid(3);
            if (line.startsWith("error")) {
                ADD_FAILURE() << request.toStdString() << ": " << line.toStdString();
                return {};
            }
        }
    }
    double Number(const QString& name) { return Ask("get " + name).toDouble(); }
    QStringList Describe(const QString& target) { return Ask("describe " + target).split(' '); }
    QImage Grab(const QString& target, const QString& file) {
        Ask("grab " + target + " " + file);
        return QImage(file).convertToFormat(QImage::Format_RGB32);
    }
    // Sends a request that ends the process; true when it has ended, with
    // anything but a clean exit.
    bool DiesOn(const QString& request) {
        process_.write((request + '\n').toUtf8());
        return process_.waitForFinished(30000) &&
               (process_.exitStatus() == QProcess::CrashExit || process_.exitCode() != 0);
    }

private:
    QProcess process_;
};

}  // namespace zamo
