// SPDX-License-Identifier: MIT
// The figure file: the writer's exact bytes, round trips, the reader's
// tolerance of line ends and malformed input, adding, and the safe writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "document/numberText.h"
#include "files_testing.h"

namespace tumbla::fixtures {
namespace {

// save() numbers the balls, writes the chosen part and returns the bytes written, and rewrite()
// sends bytes through a replacing read before saving. Each test gets its own scratch folder, so
// names do not collide between tests.
struct figureFile : ::testing::Test {
    headlessPlatform io;
    editorState editor{io};
    scratchFolder folder;

    std::string save(const std::string& name, figurePart part = figurePart::everything,
                     headerStyle headers = headerStyle::spaced) {
        // Balls are numbered before writing because links, tensions and virtual links are written
        // as ball numbers.
        editor.numberBalls();
        EXPECT_TRUE(editor.writeFigureFile(folder / name, part, headers));
        return slurp(folder / name);
    }

    // Reads bytes as a file with replace and writes the figure back out.
    std::string rewrite(const std::string& bytes) {
        spill(folder / "in.tumbla", bytes);
        EXPECT_TRUE(editor.readFigureFile(readMode::replace, folder / "in.tumbla"));
        return save("out.tumbla");
    }
};

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not scanned again.
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
        s.replace(at, from.size(), to);
    return s;
}

// A figure with every kind, odd reals, a tension and virtual links.
void buildEveryKind(editorState& e) {
    const entityKind ballKinds[] = {entityKind::normal, entityKind::background, entityKind::damaging};
    // The values are negative zero, a subnormal, the smallest subnormal and DBL_MAX. They only
    // survive a round trip if the writer and reader keep every bit.
    const double odd[] = {0.2, -0.0, 1e-300, 4.9406564584124654e-324, DBL_MAX, -123456.789e-7};
    for (int i = 0; i < 6; ++i) {
        ball* b = addBall(e, 10.0 * i + odd[i % 6], -5.5 * i, 3.0 + i);
        b->kind = ballKinds[i % 3];
        // The fields index the table at shifted offsets, so each ball pairs different odd values.
        // anchored alternates 0,1,0,1,0,1 and rolls follows 0,0,1,1,0,0.
        b->mass = odd[(i + 1) % 6];
        b->anchored = static_cast<anchoring>(i % 2);
        b->rolls = static_cast<rolling>((i / 2) % 2);
        b->anchorX = odd[(i + 2) % 6];
        b->anchorY = odd[(i + 3) % 6];
        b->angleStrength = 0.1 * i;
    }
    auto& bs = e.fig.allBalls;
    const entityKind linkKinds[] = {entityKind::normal, entityKind::background, entityKind::damaging,
                                    entityKind::stop, entityKind::virtualLink};
    for (int i = 0; i < 5; ++i) {
        // Five links form a chain from ball 0 to ball 5, each taking one kind from linkKinds and
        // one odd rest length.
        link* l = addLink(e, bs[i], bs[i + 1], 1.5 * i);
        l->kind = linkKinds[i];  // a link of kind "virtual" stays in allLinks
        l->restLength = odd[i];
    }
    tension* t = e.fig.newTension();
    t->ballA = bs[0];
    t->centre = bs[1];
    t->ballB = bs[2];
    t->restAngle = 359.99999999999994;
    t->strength = 300.0;
    e.fig.allTensions.push_back(t);
    // Only these two go into virtualLinks: one joins the chain's ends, and the other joins ball 3
    // to itself.
    addLink(e, bs[0], bs[5], 6.0, entityKind::virtualLink);
    addLink(e, bs[3], bs[3], 6.0, entityKind::virtualLink);
}

}  // namespace

TEST_F(figureFile, workedExampleIsWrittenToTheByte) {
    buildTwoBalls(editor);
    // The writer's output must match the format's worked example, which is kept as a fixture, byte
    // for byte.
    EXPECT_EQ(save("two.tumbla"), slurp(fixturePath("twoBalls.tumbla")));
}

TEST_F(figureFile, emptyFigureIsTheVersionLineAlone) {
    // Reading the empty file with replace then clears a figure that already holds two balls and a
    // link.
    EXPECT_EQ(save("empty.tumbla"), "2\r\n");
    buildTwoBalls(editor);
    EXPECT_TRUE(editor.readFigureFile(readMode::replace, folder / "empty.tumbla"));
    EXPECT_TRUE(editor.fig.allBalls.empty());
    EXPECT_TRUE(editor.fig.allLinks.empty());
}

TEST_F(figureFile, roundTripKeepsEveryStoredFieldToTheBit) {
    buildEveryKind(editor);
    const std::string first = save("a.tumbla");
    // Fields as written, to compare after the read.
    struct snapshot {
        int number;
        anchoring anchored;
        rolling rolls;
        int colour[3];
        double mass, x, y, radius, anchorX, anchorY, angleStrength;
        entityKind kind;
    };
    std::vector<snapshot> before;
    for (ball* b : editor.fig.allBalls)
        before.push_back({b->number, b->anchored, b->rolls, {b->colour[0], b->colour[1], b->colour[2]},
                          b->mass, b->x, b->y, b->radius, b->anchorX, b->anchorY, b->angleStrength,
                          b->kind});
    // The read replaces the figure in the same editor, so only the snapshot keeps the values
    // written.
    editor.readFigureFile(readMode::replace, folder / "a.tumbla");
    ASSERT_EQ(editor.fig.allBalls.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const ball& b = *editor.fig.allBalls[i];
        const snapshot& s = before[i];
        EXPECT_EQ(b.number, s.number);
        EXPECT_EQ(b.kind, s.kind);
        // memcmp compares bits, so it tells -0.0 from 0.0, which EXPECT_EQ on doubles would treat
        // as equal.
        EXPECT_EQ(std::memcmp(&b.mass, &s.mass, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&b.x, &s.x, sizeof(double)), 0);
        EXPECT_EQ(std::memcmp(&b.anchorY, &s.anchorY, sizeof(double)), 0);
        EXPECT_EQ(b.prevX, b.x);  // at rest
        EXPECT_EQ(b.prevY, b.y);
        EXPECT_EQ(b.anchored, s.anchored);
        EXPECT_EQ(b.rolls, s.rolls);
        EXPECT_EQ(b.colour[2], s.colour[2]);
    }
    // The loop's link of kind virtualLink was pushed to allLinks and is read back there, not among
    // the two virtual links.
    EXPECT_EQ(editor.fig.allLinks.size(), 5u);
    EXPECT_EQ(editor.fig.allLinks[4]->kind, entityKind::virtualLink);
    EXPECT_EQ(editor.fig.allLinks[3]->kind, entityKind::stop);
    ASSERT_EQ(editor.fig.virtualLinks.size(), 2u);
    EXPECT_EQ(editor.fig.virtualLinks[1]->ballA, editor.fig.virtualLinks[1]->ballB);
    EXPECT_EQ(editor.fig.virtualLinks[0]->restLength, 0.0);  // not stored: construction values
    // The width was 6 when written and comes back as 3, so a virtual link keeps only its two
    // balls.
    EXPECT_EQ(editor.fig.virtualLinks[0]->width, 3.0);
    ASSERT_EQ(editor.fig.allTensions.size(), 1u);
    EXPECT_EQ(editor.fig.allTensions[0]->centre, editor.fig.allBalls[1]);
    // A replacing read clears mainBall and takes the path read as the current file name.
    EXPECT_EQ(editor.mainBall, nullptr);
    EXPECT_EQ(editor.currentFileName, folder / "a.tumbla");
    // Written again, the file is the same to the byte.
    EXPECT_EQ(save("b.tumbla"), first);
}

// Line ends and spacing the reader accepts: each variant of the written
// file reads as the file itself.
TEST_F(figureFile, variantsReadLikeTheWrittenForm) {
    // The spaced form is the reference, and every variant below must rewrite to exactly these
    // bytes.
    buildEveryKind(editor);
    const std::string written = save("a.tumbla");
    const std::string plain = save("plain.tumbla", figurePart::everything, headerStyle::plain);
    // Plain headers have no trailing space. Virtual link headers are written as "New Virtual
    // Link\r\n".
    EXPECT_EQ(plain.find("New Ball \r"), std::string::npos);
    EXPECT_NE(plain.find("New Virtual Link\r\n"), std::string::npos);
    struct {
        const char* name;
        std::string bytes;
    } variants[] = {
        {"plain headers", plain},
        {"LF line ends", replaceAll(written, "\r\n", "\n")},
        {"NUL line ends", replaceAll(written, "\r\n", std::string(1, '\0'))},
        {"CR anywhere", replaceAll(written, "New Ball", "N\rew B\r\rall")},
        {"extra empty lines", replaceAll(written, "\r\nNew ", "\r\n\r\n\n\r\nNew ")},
        {"virtual link header right after a value",
         replaceAll(written, "\r\nNew Virtual Link ", "\r\nNew Virtual Link")},
        {"no final line end", written.substr(0, written.size() - 2)},
    };
    // rewrite() both reads and saves, so each variant is checked through the whole read and write
    // path.
    for (const auto& v : variants) EXPECT_EQ(rewrite(v.bytes), written) << v.name;
}

TEST_F(figureFile, truncatedRecordReadsMissingLinesAsEmpty) {
    std::string two = slurp(fixturePath("twoBalls.tumbla"));
    // Cut ball 2 after its y value.
    std::size_t second = two.find("New Ball ", 10);
    std::size_t cut = second;
    // Five line ends take in the header, number, mass, x and y lines. Everything after them is
    // cut, including the link record.
    for (int line = 0; line < 5; ++line) cut = two.find("\r\n", cut) + 2;
    spill(folder / "cut.tumbla", two.substr(0, cut));
    ASSERT_TRUE(editor.readFigureFile(readMode::replace, folder / "cut.tumbla"));
    ASSERT_EQ(editor.fig.allBalls.size(), 2u);
    const ball& b = *editor.fig.allBalls[1];
    EXPECT_EQ(b.x, 150.0);
    EXPECT_EQ(b.y, 200.0);
    // The lines that are missing read as empty, so radius comes back 0, anchoring comes back free
    // and kind comes back normal.
    EXPECT_EQ(b.radius, 0.0);
    EXPECT_EQ(b.anchored, anchoring::free);
    EXPECT_EQ(b.kind, entityKind::normal);
    EXPECT_TRUE(editor.fig.allLinks.empty());
}

TEST_F(figureFile, kindsAreChecked) {
    std::string two = slurp(fixturePath("twoBalls.tumbla"));
    // The first "normal" is ball 1's kind and the last is the link's. After those two
    // replacements, the next "normal" found is ball 2's kind.
    std::size_t firstKind = two.find("normal");
    two.replace(firstKind, 6, "stop");
    two.replace(two.rfind("normal"), 6, "stop");
    two.replace(two.find("normal"), 6, "Damaging");  // case matters
    spill(folder / "k.tumbla", two);
    editor.readFigureFile(readMode::replace, folder / "k.tumbla");
    // Balls do not accept "stop", and "Damaging" fails on case, so both balls fall back to normal.
    // The link accepts "stop".
    EXPECT_EQ(editor.fig.allBalls[0]->kind, entityKind::normal);
    EXPECT_EQ(editor.fig.allBalls[1]->kind, entityKind::normal);
    EXPECT_EQ(editor.fig.allLinks[0]->kind, entityKind::stop);
}

TEST_F(figureFile, recordsNamingMissingBallsAreDropped) {
    // The balls are numbered 1 and 2. Only the link from 2 to 1, the tension on 1, 2, 1 and the
    // virtual link from 2 to 2 name existing balls, so they alone survive.
    const std::string fig =
        "2\nNew Ball\n1\n\n\n\n\n\n\n\n\n\n\n\nnormal\n\nNew Ball\n2\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
        "New Link\n1\n3\n\n\n\n\n\nnormal\n"
        "New Link\n2\n1\n\n\n\n\n\nnormal\n"
        "New Tension\n1\n2\n7\n\n\n"
        "New Tension\n1\n2\n1\n\n\n"
        "New Virtual Link\n0\n2\n"
        "New Virtual Link\n2\n2\n";
    spill(folder / "m.tumbla", fig);
    ASSERT_TRUE(editor.readFigureFile(readMode::replace, folder / "m.tumbla"));
    ASSERT_EQ(editor.fig.allLinks.size(), 1u);
    EXPECT_EQ(editor.fig.allLinks[0]->ballA, editor.fig.allBalls[1]);
    EXPECT_EQ(editor.fig.allTensions.size(), 1u);
    ASSERT_EQ(editor.fig.virtualLinks.size(), 1u);
    EXPECT_EQ(editor.fig.virtualLinks[0]->ballA, editor.fig.allBalls[1]);
}

TEST_F(figureFile, duplicateNumbersResolveToTheLaterBall) {
    // Both balls carry number 5, so the link's two references find the later ball, and the read
    // then renumbers every ball from 1.
    const std::string fig =
        "2\nNew Ball\n5\n\n\n\n\n\n\n\n\n\n\n\n\n\nNew Ball\n5\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
        "New Link\n5\n5\n\n\n\n\n\n\n";
    spill(folder / "d.tumbla", fig);
    editor.readFigureFile(readMode::replace, folder / "d.tumbla");
    ASSERT_EQ(editor.fig.allLinks.size(), 1u);
    EXPECT_EQ(editor.fig.allLinks[0]->ballA, editor.fig.allBalls[1]);
    EXPECT_EQ(editor.fig.allLinks[0]->ballB, editor.fig.allBalls[1]);
    EXPECT_EQ(editor.fig.allBalls[0]->number, 1);  // renumbered after the read
}

// Files that are refused or cannot be read change nothing but the selection.
TEST_F(figureFile, refusedFilesLeaveTheFigure) {
    // The selection is set before each attempt, so its clearing is seen for every refused path.
    // The balls, links and current file name stay as they were.
    buildTwoBalls(editor);
    editor.currentFileName = "mine.tumbla";
    save("good.tumbla");
    mkfifo((folder / "pipe").c_str(), 0600);  // would block a plain open
    spill(folder / "foreign.txt", "hello\r\nNew Ball \r\n1\r\n");
    spill(folder / "empty", "");
    // Changing the first byte from '2' to '3' gives a version the reader refuses.
    spill(folder / "version3", slurp(folder / "good.tumbla").replace(0, 1, "3"));
    const std::string refused[] = {folder / "foreign.txt", folder / "empty", folder / "version3",
                                   folder / "missing", folder.path, folder / "pipe", "/dev/zero"};
    for (const std::string& path : refused) {
        editor.picked.selectedBall = editor.fig.allBalls[0];
        editor.picked.selectedLink = editor.fig.allLinks[0];
        EXPECT_FALSE(editor.readFigureFile(readMode::replace, path)) << path;
        EXPECT_EQ(editor.fig.allBalls.size(), 2u) << path;
        EXPECT_EQ(editor.fig.allLinks.size(), 1u) << path;
        EXPECT_EQ(editor.currentFileName, "mine.tumbla") << path;
        EXPECT_EQ(editor.picked.selectedBall, nullptr);
        EXPECT_EQ(editor.picked.selectedLink, nullptr);
    }
}

TEST_F(figureFile, readOnlyFileIsRead) {
    spill(folder / "ro.tumbla", slurp(fixturePath("twoBalls.tumbla")));
    // Reading needs only read permission, so mode 0444 is enough.
    chmod((folder / "ro.tumbla").c_str(), 0444);
    EXPECT_TRUE(editor.readFigureFile(readMode::replace, folder / "ro.tumbla"));
    EXPECT_EQ(editor.fig.allBalls.size(), 2u);
}

TEST_F(figureFile, hostileBytesReadWithoutHarm) {
    const std::string two = slurp(fixturePath("twoBalls.tumbla"));
    std::string binary;
    // The pattern is about 70 KB of bytes that follow no record layout.
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) & 0xff);
    struct {
        const char* name;
        std::string bytes;
        std::size_t balls;
    } cases[] = {
        {"a line of 5 MB before the records", "2\n" + std::string(5 << 20, 'x') + "\n" + two.substr(3), 2},
        {"a value line of 5 MB", replaceAll(two, "\r\n20.000000000000000", "\r\n" + std::string(5 << 20, '7')), 2},
        {"binary", "2\n" + binary + "\nNew Ball\n", 1},
        {"nan and inf texts", replaceAll(two, "100.00000000000000", "nan"), 2},
        {"huge exponents", replaceAll(two, "200.00000000000000", "-1e99999"), 2},
    };
    for (const auto& c : cases) {
        spill(folder / "h.tumbla", c.bytes);
        EXPECT_TRUE(editor.readFigureFile(readMode::replace, folder / "h.tumbla")) << c.name;
        // The counts are lower bounds, and every coordinate read must be finite whatever text it
        // came from.
        EXPECT_GE(editor.fig.allBalls.size(), c.balls) << c.name;
        for (ball* b : editor.fig.allBalls) EXPECT_TRUE(std::isfinite(b->x) && std::isfinite(b->y)) << c.name;
    }
    // These checks read the last case: -1e99999 overflows and comes back as -DBL_MAX, and x keeps
    // its 100.
    EXPECT_EQ(editor.fig.allBalls[0]->y, -DBL_MAX);
    EXPECT_EQ(editor.fig.allBalls[0]->x, 100.0);
}

// Adding places the added balls' least x and least y on the view centre,
// anchored balls anchored where they now are, with numbers after the balls
// already there.
TEST_F(figureFile, addingTwicePlacesBothCopiesAtTheViewCentre) {
    // In the fixture x runs 100 to 150 and y is 200. Each copy shifts by (+900, -240), so its
    // balls land at (1000, -40) and (1050, -40).
    editor.viewCentreX = 1000.0;
    editor.viewCentreY = -40.0;
    for (int copy = 0; copy < 2; ++copy)
        ASSERT_TRUE(editor.readFigureFile(readMode::add, fixturePath("twoBalls.tumbla")));
    ASSERT_EQ(editor.fig.allBalls.size(), 4u);
    ASSERT_EQ(editor.fig.allLinks.size(), 2u);
    for (int i = 0; i < 4; ++i) {
        const ball& b = *editor.fig.allBalls[i];
        // The second copy continues the numbering at 3 and 4 rather than repeating 1 and 2.
        EXPECT_EQ(b.number, i + 1);
        EXPECT_EQ(b.x, i % 2 ? 1050.0 : 1000.0);
        EXPECT_EQ(b.y, -40.0);
        EXPECT_EQ(b.prevX, b.x);
        EXPECT_EQ(b.anchored, anchoring::anchored);
        // The anchor moves with the ball, so each anchor equals the ball's new position.
        EXPECT_EQ(b.anchorX, b.x);
        EXPECT_EQ(b.anchorY, b.y);
    }
    EXPECT_EQ(editor.fig.allLinks[0]->ballA, editor.fig.allBalls[0]);
    EXPECT_EQ(editor.fig.allLinks[1]->ballA, editor.fig.allBalls[2]);
    // The second copy's link joins the second copy's balls, not the first copy's.
    EXPECT_EQ(editor.fig.allLinks[1]->ballB, editor.fig.allBalls[3]);
    // Adding does not set a current file name.
    EXPECT_EQ(editor.currentFileName, "");
}

TEST_F(figureFile, pathFromTheOpenDialog) {
    io.dialogAnswers.push_back(fixturePath("twoBalls.tumbla"));
    // An empty path opens the open dialog, and the headless platform answers with the queued path.
    EXPECT_TRUE(editor.readFigureFile(readMode::replace, ""));
    ASSERT_EQ(io.dialogs.size(), 1u);
    EXPECT_EQ(io.dialogs[0].prompt, "Open file:");
    EXPECT_FALSE(io.dialogs[0].save);
    EXPECT_EQ(editor.lastFilePath, fixturePath("twoBalls.tumbla"));
    EXPECT_EQ(editor.currentFileName, fixturePath("twoBalls.tumbla"));
    // With no answer queued, the dialog counts as cancelled. The read returns false, lastFilePath
    // is cleared and the figure read before is kept.
    EXPECT_FALSE(editor.readFigureFile(readMode::replace, ""));  // cancelled
    // The second dialog opens at the path read last.
    EXPECT_EQ(io.dialogs[1].initialPath, fixturePath("twoBalls.tumbla"));
    EXPECT_EQ(editor.lastFilePath, "");
    EXPECT_EQ(editor.fig.allBalls.size(), 2u);
}

// ---------------------------------------------------------------- writer

TEST_F(figureFile, writingKeepsLinksAndPermissionsAndLeavesNoTemporaryFile) {
    buildTwoBalls(editor);
    const std::string target = folder / "real.tumbla";
    spill(target, "old");
    chmod(target.c_str(), 0640);
    ASSERT_EQ(symlink("real.tumbla", (folder / "alias.tumbla").c_str()), 0);
    editor.numberBalls();
    // The write goes through a symbolic link to real.tumbla.
    EXPECT_TRUE(editor.writeFigureFile(folder / "alias.tumbla", figurePart::everything, headerStyle::spaced));
    struct stat st;
    ASSERT_EQ(lstat((folder / "alias.tumbla").c_str(), &st), 0);
    // The alias is still a link afterwards, so the target's contents were written, not the link
    // replaced.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The target's 0640 mode survives the write.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(slurp(target), slurp(fixturePath("twoBalls.tumbla")));
    // Only the target and the alias remain in the folder.
    EXPECT_EQ(folder.entries(), 2);
}

TEST_F(figureFile, failedWritesLeaveTheOldFileWhole) {
    buildTwoBalls(editor);
    spill(folder / "file.txt", "not a folder");
    std::filesystem::create_directory(folder / "dir");
    ASSERT_EQ(symlink("loop", (folder / "loop").c_str()), 0);
    // The paths are: one under a regular file, a folder, one under a missing folder, a link to
    // itself, an empty path and /dev/null.
    const std::string failing[] = {folder / "file.txt/fig", folder / "dir", folder / "none/fig",
                                   folder / "loop", "", "/dev/null"};
    for (const std::string& path : failing) EXPECT_FALSE(editor.writeFigureFile(path, figurePart::everything, headerStyle::spaced)) << path;
    EXPECT_EQ(slurp(folder / "file.txt"), "not a folder");
    // The three entries are file.txt, dir and loop.
    EXPECT_EQ(folder.entries(), 3);  // no temporary file left behind
}

TEST_F(figureFile, onScreenOnlyWritesTheActiveListsWithoutVirtualLinks) {
    buildEveryKind(editor);
    editor.numberBalls();
    // After numberBalls these balls carry numbers 3 and 4, and the part writer keeps those numbers
    // instead of renumbering from 1.
    editor.fig.activeBalls = {editor.fig.allBalls[2], editor.fig.allBalls[3]};
    editor.fig.activeLinks = {editor.fig.allLinks[2]};
    const std::string part = save("part.tumbla", figurePart::onScreen);
    EXPECT_EQ(part.find("New Virtual Link"), std::string::npos);
    EXPECT_EQ(part.find("New Tension"), std::string::npos);
    // The 17 bytes are "2\r\n" (3), "New Ball \r\n" (11) and "3\r\n" (3).
    EXPECT_EQ(part.substr(0, 17), "2\r\nNew Ball \r\n3\r\n");
    // allLinks[2] joins balls 2 and 3 of the chain, which are written as numbers 3 and 4.
    EXPECT_NE(part.find("New Link \r\n3\r\n4\r\n"), std::string::npos);
}

}  // namespace tumbla::fixtures
