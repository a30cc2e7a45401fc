/*
 * Runs the keyring-backed key store against a secret service started just for the test, so the
 * keys land in a throwaway home folder. The helper class brings up a bus, then the keyring daemon
 * on that bus, then points this process at the bus through its environment, and store objects made
 * afterwards reach the service that way. The first test stores, replaces and clears keys directly
 * and then goes through the AI settings on top of the same keyring. The second aims the process at
 * a socket that does not exist and expects the unavailable error. Both change the process
 * environment without restoring it.
 */
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/QtTestApplication.h"
#include "app/platform/LibSecretStore.h"
#include "shell/settings/AiSettingsStorage.h"
#include "shell/settings/AppSettingsJsonContext.h"
#include "shell/settings/MemorySettingsStore.h"
#include "shell/settings/SettingsStoreHost.h"

namespace zamo {
namespace {

// A private D-Bus session with a real gnome-keyring-daemon on it, its
// keyring unlocked in a folder of its own. The test process talks to it
// through DBUS_SESSION_BUS_ADDRESS (so each test using it runs in a process
// of its own, as CTest runs them). Reason() is why it could not start.
class PrivateKeyring {
public:
    PrivateKeyring() {
        if (!home_.isValid()) {
            Fail("no temporary folder");
            return;
        }
        // A copy for the child processes only. The test process keeps its own HOME and later takes
        // over nothing but the bus address.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home_.path());
        environment.insert("XDG_DATA_HOME", home_.path() + "/data");
        environment.insert("XDG_RUNTIME_DIR", home_.path());
        bus_.setProcessEnvironment(environment);
        bus_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!bus_.waitForStarted(5000)) {
            Fail("dbus-daemon cannot be started");
            return;
        }
        // A started process has not necessarily written its address yet, so the output is awaited
        // separately before it is read.
        if (!bus_.waitForReadyRead(5000)) {
            Fail("dbus-daemon printed no address");
            return;
        }
        // readLine keeps the line break, which would otherwise become part of the address.
        const QByteArray address = bus_.readLine().trimmed();
        if (address.isEmpty()) {
            Fail("dbus-daemon printed no address");
            return;
        }
        // Possible only now that the bus has printed its address; the bus was started with a copy
        // that lacks this entry.
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address));
        keyring_.setProcessEnvironment(environment);
        // --daemonize returns once the login keyring is unlocked; the daemon
        // ends with the bus.
        keyring_.start("gnome-keyring-daemon", {"--unlock", "--daemonize", "--components=secrets"});
        if (!keyring_.waitForStarted(5000)) {
            Fail("gnome-keyring-daemon cannot be started");
            return;
        }
        // The unlock password goes in through standard input, and closing the channel marks its
        // end. Without that the daemon would go on waiting for input and the wait below would time
        // out.
        keyring_.write("zamo-test");
        keyring_.closeWriteChannel();
        if (!keyring_.waitForFinished(10000) || keyring_.exitCode() != 0) {
            Fail("gnome-keyring-daemon did not unlock a keyring");
            return;
        }
        // Must come before the first probe, which finds the private bus through this variable.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // Ready once the unlocked login keyring takes an item.
        QElapsedTimer clock;
        clock.start();
        while (true) {
            try {
                LibSecretStore probe;
                probe.Store("zamo-probe", "probe", "probe");
                probe.Clear("zamo-probe");
                return;
            } catch (const SecretStoreUnavailableError& error) {
                // Checked only after a failed attempt, so at least one probe runs. Any exception
                // of another type leaves the constructor instead of being retried.
                if (clock.elapsed() > 10000) {
                    Fail(std::string("the secret service does not answer: ") + error.what());
                    return;
                }
                // Serves as a pause of up to 100 ms between probes, since the bus is expected to
                // keep running.
                bus_.waitForFinished(100);
            }
        }
    }
    ~PrivateKeyring() {
        // The daemonized keyring process has normally finished long ago and is skipped, so ending
        // the bus is what matters here.
        for (QProcess* process : {&keyring_, &bus_}) {
            if (process->state() == QProcess::NotRunning) continue;
            process->terminate();
            // Asks politely for up to three seconds, then kills. The last wait returns at once if
            // the process is already gone, and otherwise collects it before its QProcess is
            // destroyed.
            if (!process->waitForFinished(3000)) process->kill();
            process->waitForFinished(3000);
        }
    }
    const std::string& Reason() const { return reason_; }

private:
    void Fail(std::string reason) { reason_ = std::move(reason); }

    // Declared first and therefore destroyed last, so the folder is removed only after the process
    // objects are gone.
    QTemporaryDir home_;
    QProcess bus_;
    QProcess keyring_;
    // Empty means that the keyring came up and took an item.
    std::string reason_;
};

TEST(LibSecretStoreTest, KeysAreStoredFoundAgainAndRemovedInTheDesktopKeyring) {
    QtTestApplication::Ensure();
    PrivateKeyring keyring;
    // A machine without these daemons skips the test instead of failing it.
    if (!keyring.Reason().empty()) GTEST_SKIP() << "no private keyring: " << keyring.Reason();
    LibSecretStore store;
    EXPECT_EQ(store.Lookup("gemini"), std::nullopt);
    store.Store("gemini", "Zamo Gemini API key", "AIza-one");
    store.Store("gemini", "Zamo Gemini API key", "AIza-two");
    // The two escaped bytes are one non-ASCII letter in UTF-8, which has to come back byte for
    // byte.
    store.Store("openai", "Zamo OpenAI API key", "sk-\xC3\xBC");
    EXPECT_EQ(store.Lookup("gemini"), "AIza-two") << "a second store replaces the item";
    EXPECT_EQ(store.Lookup("openai"), "sk-\xC3\xBC");
    store.Clear("gemini");
    // Clearing a key that is already gone must not throw.
    store.Clear("gemini");
    EXPECT_EQ(store.Lookup("gemini"), std::nullopt);

    // The settings file keeps "" while the key sits in the keyring.
    auto settings = std::make_shared<MemorySettingsStore>();
    SettingsStoreHost::SetCurrent(settings);
    // A store object separate from the one above; the two share keys only through the keyring.
    AiSettingsStorage::SetSecretStore(std::make_shared<LibSecretStore>());
    SettingsData data;
    data.OpenAiApiKey = "sk-from-settings";
    ASSERT_TRUE(AiSettingsStorage::Save(data));
    EXPECT_EQ(AppSettingsJsonContext::Deserialize<SettingsData>(*settings->Read("ai_settings.json"))->OpenAiApiKey, "");
    // Read through a fresh object, so the value must come from the keyring. It also replaces the
    // key stored under "openai" earlier.
    EXPECT_EQ(LibSecretStore().Lookup("openai"), "sk-from-settings");
    EXPECT_EQ(AiSettingsStorage::Load().OpenAiApiKey, "sk-from-settings");
    // The store is held statically and would otherwise outlive this test.
    AiSettingsStorage::SetSecretStore(nullptr);
}

TEST(LibSecretStoreTest, WithoutASessionBusTheStoreIsUnavailable) {
    QtTestApplication::Ensure();
    // Well formed, but nothing listens at that path. The constructor below stands outside the
    // throw checks, so it has to succeed, and the error is due only when a call needs the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zamo-test-bus");
    LibSecretStore store;
    EXPECT_THROW(store.Lookup("gemini"), SecretStoreUnavailableError);
    EXPECT_THROW(store.Store("gemini", "label", "AIza"), SecretStoreUnavailableError);
}

}  // namespace
}  // namespace zamo
