// The single-instance check with two processes: this program started a second time holds the
// lock, as a running window would. Boxes are recorded, never shown.
#include "app/Frm_Main.h"
#include "common/Cmn_Texts.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace {

// The holder: takes the lock in the given folder, says so, and waits to be ended.
int holdLock(const QString& dir) {
    Frm_InstanceLock lock(dir);
    if (lock.anotherInstanceRunning()) return 3;
    std::cout << "locked" << std::endl;
    for (;;) QThread::sleep(1);
}

}  // namespace

class InstanceTest : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;
    QProcess holder;

    void startHolder() {
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), runtime.path()});
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    }

private slots:
    void firstCopyStartsWithoutBox() {
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        Frm_InstanceLock lock(runtime.path());
        QVERIFY(Cmn_CheckSingleInstance(env, lock));
        QVERIFY(sink.boxes.empty());
        QVERIFY2(Cmn_CheckSingleInstance(env, lock), "asking again in the same process keeps the answer");
    }

    void secondCopyIsRefused() {
        startHolder();
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        Frm_InstanceLock lock(runtime.path());
        QVERIFY(!Cmn_CheckSingleInstance(env, lock));
        QCOMPARE(sink.boxes.size(), std::size_t(1));
        QCOMPARE(sink.boxes[0].text, std::string("既に起動されています。"));
        QCOMPARE(sink.boxes[0].flags, 16);
        QCOMPARE(sink.boxes[0].title, std::string(Cmn_BoxTitle));
    }

    void crashedCopyDoesNotBlock() {
        // The holder of the previous case is still running; kill it as a crash would.
        QCOMPARE(holder.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(10000));
        QVERIFY2(QFile::exists(runtime.filePath(QStringLiteral("brackenfold.lock"))), "the lock file stays behind");
        RecordingSink sink;
        FixedClock clock;
        Cmn_Env env{sink, clock};
        Frm_InstanceLock lock(runtime.path());
        QVERIFY(Cmn_CheckSingleInstance(env, lock));
        QVERIFY(sink.boxes.empty());
    }

    void lockOutlivesItsAge() {
        // A long-running copy keeps its lock however old the lock file grows.
        startHolder();
        QFile lockFile(runtime.filePath(QStringLiteral("brackenfold.lock")));
        QVERIFY(lockFile.open(QIODevice::ReadWrite));
        QVERIFY(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        lockFile.close();
        Frm_InstanceLock lock(runtime.path());
        QVERIFY(lock.anotherInstanceRunning());
        holder.kill();
        holder.waitForFinished(10000);
    }

    void cleanupTestCase() {
        if (holder.state() != QProcess::NotRunning) {
            holder.kill();
            holder.waitForFinished(10000);
        }
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hold") {
        QCoreApplication app(argc, argv);
        return holdLock(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    InstanceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "instance_test.moc"
