// The real editor with plugins that dereference null in the user's plugin
// folder: one while it loads, one when its tool is pressed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/DrivenZamo.h"
#include "app/QtTestApplication.h"
#include "shell/plugins/PluginFolder.h"

namespace zamo {
namespace {

QString Notice(const QString& file) {
    return "Plugin " + file +
           " crashed and was disabled. A changed module is tried again; ZAMO_NO_PLUGINS=1 starts Zamo without plugins.";
}

// The first start survives the module that crashes while loading and says
// so; the tool that crashes takes the editor down with unsaved work, and
// the next start disables it, says so and offers the recovery draft.
TEST(PluginCrashExecutableTest, CrashingPluginsCostNeitherTheStartNorTheDraft) {
    QtTestApplication::Ensure();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.path() + "/config/Zamo";
    ASSERT_TRUE(QDir().mkpath(config + "/plugins"));
    for (const QString& folder : {config, config + "/plugins"})
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const char* name : {"crashentry", "crashtool"})
        ASSERT_TRUE(QFile::copy(QString::fromStdString(test::BuiltPlugin("crash", name).string()),
                                config + "/plugins/" + name + ".so"));

    {
        DrivenZamo zamo(home.path());
        ASSERT_TRUE(zamo.Ask("windows").split(' ').contains("MainWindow"));
        EXPECT_EQ(zamo.Ask("get StatusMessage"), Notice("crashentry.so"));
        // Unsaved work, until its recovery draft is written.
        zamo.Ask("drag Canvas 200 200 400 260");
        QElapsedTimer drafting;
        drafting.start();
        while (!QFile::exists(config + "/recovery_draft_meta.json") && drafting.elapsed() < 40000) zamo.Ask("wait 500");
        ASSERT_TRUE(QFile::exists(config + "/recovery_draft_meta.json"));
        zamo.Ask("click plugin:test.crash");
        EXPECT_TRUE(zamo.DiesOn("drag Canvas 300 300 320 320"));
    }

    DrivenZamo again(home.path());
    ASSERT_TRUE(again.Ask("windows").split(' ').contains("MainWindow"));
    EXPECT_EQ(again.Ask("get StatusMessage"), Notice("crashtool.so"));
    EXPECT_TRUE(again.Ask("windows").split(' ').contains("RecoveryPromptView")) << again.Ask("windows").toStdString();
}

}  // namespace
}  // namespace zamo
