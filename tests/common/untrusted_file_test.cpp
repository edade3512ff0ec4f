// Another station's file as the station opens it, while whoever has a hand in that folder swaps
// what stands at its name between a regular file and something that is none, as fast as renames go.
#include "common/UntrustedFile.h"
#include "support/NotAFile.h"
#include "support/SwappedAtAName.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
        ASSERT_TRUE(other.Made());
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
