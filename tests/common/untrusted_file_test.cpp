// Another station's file as the station opens it, while whoever has a hand in that folder swaps
// what stands at its name between a regular file and something that is none, as fast as renames go.
#include "common/UntrustedFile.h"
#include "support/InChild.h"
#include "support/NotAFile.h"
#include "support/SwappedAtAName.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

// What stands at the name is opened only once it is known to be a regular file: a named pipe or
// a device swapped in at any moment, also between the look and the opening, is never opened
// (a device opened at all does what its driver does on an opening), and what is read is the
// regular file's content.
TEST(UntrustedFile, NothingButTheRegularFileAtTheNameIsEverOpened) {
    for (const NotAFile kind : {NotAFile::NamedPipe, NotAFile::Device}) {
        SCOPED_TRACE(NotAFileName(kind));
        QTemporaryDir dir;
        const QString name = dir.filePath("DIDU.AKT");
        const QString aside = dir.filePath("aside");
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("regular\r\n");
        file.close();
        NotAFileAt other(kind, aside);
        ASSERT_TRUE(other.Made() || other.NoRightHere());
        if (!other.Made()) continue;
        if (PathLooksCountAsOpenings(aside)) GTEST_SKIP() << "this kernel tells a look through a path as an opening";
        OpeningsOf openings(aside);
        ASSERT_TRUE(openings.Watching());

        // Until both were met many times: the swaps went on all along the openings.
        int regular = 0, refused = 0, wrong = 0, attempts = 0;
        {
            const Swapper swapper(name, aside);
            for (; attempts < 2'000'000 && (attempts < 20000 || regular < 1000 || refused < 1000); ++attempts) {
                untrusted::UntrustedFile opened;
                QString why;
                switch (opened.Open(name, &why)) {
                case untrusted::UntrustedFile::Opened::Yes:
                    ++regular;
                    wrong += opened.Read(0, 100) != "regular\r\n";
                    break;
                case untrusted::UntrustedFile::Opened::NotRegular:
                    ++refused;
                    wrong += why != QStringLiteral("není obyčejný soubor");
                    break;
                default: ++wrong; break;
                }
            }
            ASSERT_FALSE(swapper.Failed());
        }
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(regular, 1000);
        EXPECT_GE(refused, 1000);
        EXPECT_EQ(openings.Count(), 0) << "of " << attempts << " openings";
    }
}

// In a chroot or a container without /proc the file looked at cannot be opened through its
// descriptor, and no other way opens only that file: nothing is opened, and the failure says
// what is missing instead of saying the file is not there.
TEST(UntrustedFile, WithoutProcTheFailureSaysWhatIsMissing) {
    QTemporaryDir dir;
    const QString name = dir.filePath("DIDU.AKT");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("regular\r\n");
    file.close();
    const auto [code, text] = inchild::Run([&] {
        // A mount namespace of the child's own (with a user namespace where it is not root),
        // /proc taken away or covered in it only.
        if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            inchild::CannotSetUp("the kernel gives this user no mount namespace of its own");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            inchild::CannotSetUp("the mounts cannot be made the child's own");
        if (::umount2("/proc", MNT_DETACH) != 0 && ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
            inchild::CannotSetUp("the kernel lets this user neither take /proc away nor cover it");
        untrusted::UntrustedFile opened;
        QString why;
        const auto result = opened.Open(name, &why);
        return QStringLiteral("%1|%2|%3").arg(int(result)).arg(why).arg(opened.Descriptor() >= 0);
    });
    if (code == inchild::CannotSetUpCode) GTEST_SKIP() << text.toStdString();
    ASSERT_EQ(code, 0) << text.toStdString();
    EXPECT_EQ(text, QStringLiteral("%1|soubor nelze bezpečně otevřít, chybí /proc/self/fd/ (souborový systém proc není "
                                   "připojen)|0")
                        .arg(int(untrusted::UntrustedFile::Opened::Unreadable)));
    // With /proc the same file is read.
    untrusted::UntrustedFile opened;
    QString why;
    ASSERT_EQ(opened.Open(name, &why), untrusted::UntrustedFile::Opened::Yes) << why.toStdString();
    EXPECT_EQ(opened.Read(0, 100), "regular\r\n");
}
