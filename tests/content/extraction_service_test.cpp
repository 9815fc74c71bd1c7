// The extraction server of a run: the setting, a server found on the default address, the
// program's own server started at the first document and ended with the service (also when the
// program is killed or the server is told to stop at any step of its start), and the failures a
// user is told about.
#include "content/extraction_service.h"
#include "platform/child_server.h"
#include "support/fake_extraction_server.h"
#include "support/server_gate.h"
#include "support/test_files.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <poll.h>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// True once the process aPid has ended (also when it is a zombie nobody reaps yet), waiting at
// most aTimeoutMs for it.
bool EndsWithin(pid_t aPid, int aTimeoutMs)
{
    const int fd = int(syscall(SYS_pidfd_open, aPid, 0));
    if (fd < 0)
        return errno == ESRCH;
    pollfd ended{fd, POLLIN, 0};
    const bool done = poll(&ended, 1, aTimeoutMs) == 1;
    close(fd);
    return done;
}

TExtractionService::TOptions Automatic(std::vector<std::string> aPrograms)
{
    TExtractionService::TOptions options;
    options.fDefault.fPort = UnusedLoopbackPort(); // nothing answers there
    options.fPrograms = std::move(aPrograms);
    options.fStartTimeout = std::chrono::milliseconds(10000);
    return options;
}

// Starts the server as the program does (through the holder, a TChildServer) with the gate,
// and at the point aPoint of its start calls aEnd with the holder and the server's process. A
// point reached after the server's stop threads run is held until a stop has been made, so the
// stop certainly comes before the server goes on. True when the server then ended within 10 s; a
// server that did not is killed.
bool EndsWhenEndedAt(const std::string &aPoint, const std::function<void(QProcess &, pid_t)> &aEnd)
{
    TServerGate gate;
    EXPECT_TRUE(gate.Listening());
    QProcess holder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORDWELL_EXTRACTD_GATE"), gate.Path());
    holder.setProcessEnvironment(environment);
    holder.start(QStringLiteral(ORDWELL_SERVER_HOLDER_PATH), {QStringLiteral(ORDWELL_EXTRACTD_PATH)});
    pid_t server = -1;
    TScopedFd serverEnded;
    bool reached = false;
    bool ended = false;
    std::optional<TServerGate::TPoint> held;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd watched[2] = {{gate.Fd(), POLLIN, 0}, {serverEnded.Get(), POLLIN, 0}};
        const int polled = left.count() > 0 ? poll(watched, 2, int(left.count())) : 0;
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            break;
        if (watched[1].revents != 0) {
            ended = true;
            break;
        }
        TServerGate::TPoint point = gate.Accept();
        if (server < 0 && point.fPid > 0) {
            server = point.fPid;
            serverEnded = TScopedFd(int(syscall(SYS_pidfd_open, server, 0)));
        }
        if (!reached && point.fName == aPoint) {
            reached = true;
            aEnd(holder, server);
            if (aPoint == "watching" || aPoint == "serving")
                held = std::move(point);
        } else if (point.fName == "stopped") {
            held.reset();
        }
        // The point's connection closes here: the server goes on.
    }
    EXPECT_TRUE(reached) << aPoint << " was not reached";
    if (!ended && server > 0)
        kill(server, SIGKILL);
    held.reset();
    holder.kill();
    holder.waitForFinished(10000);
    return ended;
}

class ExtractionService : public ::testing::Test
{
protected:
    QTemporaryDir fDir;
    QString Document(const QByteArray &aText = "harbour log")
    {
        return WriteTestFile(fDir.filePath(QStringLiteral("note.rtf2")), aText);
    }
};

} // namespace

TEST(ExtractionServerSetting, AutomaticOrAnHttpUrl)
{
    struct TCase
    {
        const char *fValue;
        bool fValid;
        bool fFixed;
        const char *fHost;
        uint16_t fPort;
        const char *fPath;
    };
    const TCase cases[] = {
        {"", true, false, "", 0, ""},
        {" auto ", true, false, "", 0, ""},
        {"AUTO", true, false, "", 0, ""},
        {"http://127.0.0.1:9998/tika", true, true, "127.0.0.1", 9998, "/tika"},
        {"http://localhost:9000", true, true, "localhost", 9000, "/tika"},
        {"http://tika.local/extract/text", true, true, "tika.local", 80, "/extract/text"},
        {"http://[::1]:9998/", true, true, "::1", 9998, "/tika"},
        {"https://127.0.0.1:9998/tika", false, false, "", 0, ""},
        {"ftp://127.0.0.1/tika", false, false, "", 0, ""},
        {"127.0.0.1:9998", false, false, "", 0, ""},
        {"http://user:secret@127.0.0.1/tika", false, false, "", 0, ""},
        {"http://127.0.0.1:99999/tika", false, false, "", 0, ""},
        {"automatic", false, false, "", 0, ""},
    };
    for (const TCase &test : cases) {
        const auto setting = ParseExtractionServerSetting(QString::fromUtf8(test.fValue));
        ASSERT_EQ(setting.has_value(), test.fValid) << test.fValue;
        if (!setting)
            continue;
        ASSERT_EQ(setting->has_value(), test.fFixed) << test.fValue;
        if (!test.fFixed)
            continue;
        EXPECT_EQ((*setting)->fHost, test.fHost) << test.fValue;
        EXPECT_EQ((*setting)->fPort, test.fPort) << test.fValue;
        EXPECT_EQ((*setting)->fPath, test.fPath) << test.fValue;
        EXPECT_EQ(ServerUrl(**setting).find("http://"), 0u);
    }
}

// A fixed address is used as it is: nothing is asked or started, and a document sent there while
// nothing answers is counted as not read because of that.
TEST_F(ExtractionService, AFixedAddressIsUsedAsItIs)
{
    TExtractionService::TOptions options = Automatic({ORDWELL_EXTRACTD_PATH});
    options.fFixed = options.fDefault;
    TExtractionService service(options);
    TDocumentFailure failure;
    EXPECT_EQ(service.Resolve(failure)->fPort, options.fDefault.fPort);
    QString text;
    EXPECT_FALSE(TDocumentSource(service).Extract(Document(), text, failure));
    EXPECT_EQ(failure.fProblem, TDocumentProblem::NoServer);
    EXPECT_EQ(service.OwnServerPid(), -1);
}

// A server the user runs on the default address keeps being used.
TEST_F(ExtractionService, AServerOnTheDefaultAddressIsUsed)
{
    TFakeExtractionServer server;
    TExtractionService::TOptions options = Automatic({ORDWELL_EXTRACTD_PATH});
    options.fDefault = server.Address();
    TExtractionService service(options);
    QString text;
    TDocumentFailure failure;
    EXPECT_TRUE(TDocumentSource(service).Extract(Document(), text, failure));
    EXPECT_EQ(text, QStringLiteral("extracted text"));
    EXPECT_EQ(service.OwnServerPid(), -1);
}

// With nothing on the default address the program's own server is started at the first document,
// started again when it has died, and ended with the service.
TEST_F(ExtractionService, TheOwnServerIsStartedRestartedAndEnded)
{
    auto service = std::make_unique<TExtractionService>(
        Automatic({"/nonexistent/ordwell-extractd", ORDWELL_EXTRACTD_PATH}));
    EXPECT_EQ(service->OwnServerPid(), -1); // nothing before the first document
    QString text;
    TDocumentFailure failure;
    ASSERT_TRUE(TDocumentSource(*service).Extract(Document("{\\rtf1 harbour log}"), text, failure))
        << failure.fDetail.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("harbour log"))) << text.toStdString();
    const pid_t first = service->OwnServerPid();
    ASSERT_GT(first, 0);

    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(EndsWithin(first, 10000));
    EXPECT_TRUE(TDocumentSource(*service).Extract(Document("{\\rtf1 second}"), text, failure))
        << failure.fDetail.toStdString();
    const pid_t second = service->OwnServerPid();
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);

    service.reset();
    EXPECT_TRUE(EndsWithin(second, 10000));
}

// A server that cannot be started is a reason of its own, given at once for every later document.
TEST_F(ExtractionService, AServerThatCannotBeStartedIsAReason)
{
    TExtractionService service(Automatic({"/nonexistent/ordwell-extractd", "/bin/false"}));
    QString text;
    TDocumentFailure failure;
    EXPECT_FALSE(TDocumentSource(service).Extract(Document(), text, failure));
    EXPECT_EQ(failure.fProblem, TDocumentProblem::ServerNotStarted);
    EXPECT_TRUE(failure.fDetail.contains(QStringLiteral("/bin/false"))) << failure.fDetail.toStdString();
    TDocumentFailure again;
    EXPECT_FALSE(TDocumentSource(service).Extract(Document(), text, again));
    EXPECT_EQ(again.fProblem, TDocumentProblem::ServerNotStarted);
    EXPECT_EQ(again.fDetail, failure.fDetail);
}

// The server watches the program that started it: when that program is killed, it ends too.
TEST(ChildServer, EndsWhenTheProgramThatStartedItIsKilled)
{
    QProcess holder;
    holder.start(QStringLiteral(ORDWELL_SERVER_HOLDER_PATH), {QStringLiteral(ORDWELL_EXTRACTD_PATH)});
    ASSERT_TRUE(holder.waitForReadyRead(20000)) << holder.readAllStandardError().toStdString();
    const pid_t server = pid_t(holder.readLine().trimmed().toInt());
    ASSERT_GT(server, 0);
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
    EXPECT_TRUE(EndsWithin(server, 10000));
}

// A server whose starting program is killed at any step of the start ends too: before it told its
// port, after that, before its stop threads run and just before it accepts connections.
TEST(ChildServer, EndsWhenTheProgramThatStartedItIsKilledAtAnyStepOfItsStart)
{
    for (const char *point : {"bound", "announced", "watching", "serving"}) {
        EXPECT_TRUE(EndsWhenEndedAt(point, [](QProcess &aHolder, pid_t) {
            aHolder.kill();
            aHolder.waitForFinished(10000);
        })) << point;
    }
}

// SIGTERM and SIGINT end the server at any step of its start.
TEST(ChildServer, AStopSignalEndsItAtAnyStepOfItsStart)
{
    for (int signal : {SIGTERM, SIGINT})
        for (const char *point : {"bound", "announced", "watching", "serving"})
            EXPECT_TRUE(
                EndsWhenEndedAt(point, [signal](QProcess &, pid_t aServer) { kill(aServer, signal); }))
                << point << ", signal " << signal;
}
