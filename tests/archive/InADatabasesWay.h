#pragma once
// What somebody with a hand in the station folder may put in the way of one of its databases: a
// named pipe, a device, a socket or a folder at the database's name or its journal's name, a
// link there to a file elsewhere, or a link in place of DATABASE or a year's folder. Each stands
// until the test ends, with what lies outside the station folder, which a link leads to.
#include "support/NotAFile.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace archivetest {

enum class InTheWay { NamedPipe, Device, Socket, Folder, LinkToAFileOutside, LinkToNowhere, LinkToAFolderOutside };

class StandingInTheWay {
public:
    // Puts `what` at `at`, in place of a file there (the emptied journal a station keeps beside
    // its database); a link leads to the file "outside" of the folder outside, to a name
    // there where nothing stands, or to that folder itself, which holds `outsideBytes` there.
    StandingInTheWay(InTheWay what, const QString& at, const QByteArray& outsideBytes = "kept\r\n") : at_(at) {
        QDir().mkpath(QFileInfo(at).path());
        QFile::remove(at);
        QFile outside(outside_.filePath("outside"));
        if (outside.open(QIODevice::WriteOnly)) outside.write(outsideBytes);
        outside.close();
        switch (what) {
        case InTheWay::NamedPipe: placed_ = std::make_unique<NotAFileAt>(NotAFile::NamedPipe, at); break;
        case InTheWay::Device: placed_ = std::make_unique<NotAFileAt>(NotAFile::Device, at); break;
        case InTheWay::Socket: placed_ = std::make_unique<NotAFileAt>(NotAFile::Socket, at); break;
        case InTheWay::Folder: placed_ = std::make_unique<NotAFileAt>(NotAFile::Folder, at); break;
        case InTheWay::LinkToAFileOutside: made_ = QFile::link(outside_.filePath("outside"), at); break;
        case InTheWay::LinkToNowhere: made_ = QFile::link(outside_.filePath("nothing"), at); break;
        case InTheWay::LinkToAFolderOutside: made_ = QFile::link(outside_.path(), at); break;
        }
        if (placed_) made_ = placed_->Made();
        kind_ = KindAt(at_);
        before_ = Outside();
    }

    bool Made() const { return made_; }

    // Runs the work. A named pipe put in the way that the work opens for reading meanwhile (held
    // in the opening until somebody writes) is let go with the pipe's end at once, and noted:
    // a reader held in the opening already counts as the pipe's reader, so the writing side opens
    // without waiting only then. Looked for until the work ends, however long it takes.
    template <typename Work>
    auto Run(Work work) {
        if (kind_ != S_IFIFO) return work();
        auto working = std::async(std::launch::async, work);
        const QByteArray pipe = QFile::encodeName(at_);
        while (working.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (writer < 0) continue;
            openedForReading_ = true;
            ::close(writer);
        }
        return working.get();
    }

    // Whether what was put is still there, unopened, and nothing outside was made or written.
    ::testing::AssertionResult Untouched() const {
        if (openedForReading_) return ::testing::AssertionFailure() << "the pipe was opened";
        if (KindAt(at_) != kind_) return ::testing::AssertionFailure() << "what stood at the name was replaced";
        if (Outside() != before_) return ::testing::AssertionFailure() << "made or written outside through a link";
        return ::testing::AssertionSuccess();
    }

    // What stands at a name itself, a link not followed.
    static mode_t KindAt(const QString& path) {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
    }

private:
    // Every name outside with the bytes of its file.
    QMap<QString, QByteArray> Outside() const {
        QMap<QString, QByteArray> found;
        QDirIterator entries(outside_.path(), QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString path = entries.next();
            QFile file(path);
            found[path] = entries.fileInfo().isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        return found;
    }

    const QString at_;
    QTemporaryDir outside_;
    std::unique_ptr<NotAFileAt> placed_;
    bool made_ = false;
    mode_t kind_ = 0;
    QMap<QString, QByteArray> before_;
    bool openedForReading_ = false;
};

}  // namespace archivetest
