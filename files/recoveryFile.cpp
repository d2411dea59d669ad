// SPDX-License-Identifier: MIT
#include "files/recoveryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <type_traits>
#include <utility>

#include "editing/view.h"
#include "files/checksum.h"
#include "files/figureFile.h"
#include "files/numberText.h"
#include "files/safeFileWriter.h"
#include "physics/valueLimits.h"

namespace tumbla {

namespace {

// Where pattern first stands in text, skipping ahead by the last byte of
// each window as a Horspool search does: most of a recovery file is its
// figure, in short lines, so the look for the section keeps up with the read.
std::size_t findSkipping(std::string_view text, std::string_view pattern) {
    const std::size_t m = pattern.size();
    if (m == 0 || text.size() < m) return m == 0 ? 0 : std::string_view::npos;
    std::size_t skip[256];
    for (std::size_t& s : skip) s = m;
    for (std::size_t i = 0; i + 1 < m; ++i) skip[static_cast<unsigned char>(pattern[i])] = m - 1 - i;
    for (std::size_t at = 0; at + m <= text.size();) {
        if (text.compare(at, m, pattern) == 0) return at;
        at += skip[static_cast<unsigned char>(text[at + m - 1])];
    }
    return std::string_view::npos;
}

constexpr std::string_view sectionLine = "Recovery 1";
constexpr std::string_view checkTag = "check ";
constexpr std::size_t checkLineSize = 16;  // "check ", eight hex digits, CR LF
constexpr std::string_view recoveryStem = "recovery";
constexpr std::string_view lockExtension = ".lock";
// A world position or motion beyond this is none the editor makes: squares
// and sums of such values stay finite, so no step can overflow on them.
constexpr double largestWorldValue = 1e100;
// The jump states the step gives the main ball: 1 while a jump waits,
// counting up from -5 to 0 after one.
constexpr int lowestJumpState = -5;
constexpr int highestJumpState = 1;

// A file name may hold any byte but NUL: the bytes that would end or bend a
// line, and "%" itself, are written as "%" and two hex digits.
std::string encodedName(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '%') {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool decodeName(std::string_view text, std::string& name) {
    name.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            name += text[i];
            continue;
        }
        unsigned value = 0;
        if (i + 2 >= text.size()) return false;
        auto r = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
        if (r.ptr != text.data() + i + 3) return false;
        name += static_cast<char>(value);
        i += 2;
    }
    return true;
}

void appendReals(std::string& line, std::initializer_list<double> values) {
    for (double v : values) {
        line += ' ';
        appendRealText(line, v);
    }
}

void appendIntegers(std::string& line, std::initializer_list<long long> values) {
    for (long long v : values) line += ' ' + std::to_string(v);
}

void writeSession(safeFileWriter& out, const sessionState& s) {
    out.line(sectionLine);
    out.line(s.mode == figureMode::play ? "mode play" : "mode draw");
    out.text() += "view";
    appendReals(out.text(), {s.zoom, s.viewCentreX, s.viewCentreY, s.edges.left, s.edges.right, s.edges.top, s.edges.bottom});
    out.endLine();
    out.line("jump " + std::to_string(s.jumpState));
    out.line("file " + encodedName(s.fileName));
}

void writeExtras(safeFileWriter& out, const figureSnapshot& f) {
    out.line("links " + std::to_string(f.links.size()));
    out.line("tensions " + std::to_string(f.tensions.size()));
    out.line("balls " + std::to_string(f.balls.size()));
    f.balls.forEach([&](std::uint64_t, const ballFixed&, const ballValues& v) {
        out.text() += 'b';
        appendIntegers(out.text(), {v.number});
        appendReals(out.text(), {v.vx, v.vy, v.prevX, v.prevY, v.screenX, v.screenY, v.screenRadius});
        out.endLine();
    });
    out.line("virtual " + std::to_string(f.virtualLinks.size()));
    f.virtualLinks.forEach([&](std::uint64_t, const linkFixed& fixed, const linkValues& v) {
        out.text() += 'v';
        appendReals(out.text(), {v.restLength, v.width});
        appendIntegers(out.text(), {fixed.colour[0], fixed.colour[1], fixed.colour[2]});
        out.endLine();
    });
}

// The lines after the figure's records, read strictly: anything out of
// place makes the file damaged.
class extrasParser {
public:
    explicit extrasParser(std::string_view text) : rest(text) {}

    bool nextLine(std::string_view& line) {
        const std::size_t end = rest.find("\r\n");
        if (end == std::string_view::npos) return false;
        line = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        return true;
    }

    // "tag v1 v2 ...": the words after the tag, one by one.
    bool tagged(std::string_view tag) {
        if (!nextLine(words) || words.substr(0, tag.size()) != tag) return false;
        words.remove_prefix(tag.size());
        return true;
    }

    template <typename T>
    bool word(T& value) {
        if (words.empty() || words.front() != ' ') return false;
        words.remove_prefix(1);
        const char* end = words.data() + words.size();
        std::from_chars_result r;
        if constexpr (std::is_floating_point_v<T>)
            r = realFromChars(words.data(), end, value);
        else
            r = std::from_chars(words.data(), end, value);
        if (r.ec != std::errc{}) return false;
        words.remove_prefix(static_cast<std::size_t>(r.ptr - words.data()));
        return true;
    }

    bool lineDone() const { return words.empty(); }
    std::string_view restOfLine() const { return words; }
    bool atEnd() const { return rest.empty(); }

private:
    std::string_view rest;
    std::string_view words;
};

template <typename... T>
bool words(extrasParser& p, T&... values) {
    return (p.word(values) && ...) && p.lineDone();
}

bool isWorldValue(double v) { return std::isfinite(v) && std::fabs(v) <= largestWorldValue; }

template <typename... T>
bool worldValues(T... values) {
    return (isWorldValue(values) && ...);
}

// A file name the editor can hold: no control characters (a file chosen in
// a dialog or named on the command line has none).
bool isFileName(const std::string& name) {
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7f;
    });
}

bool isSession(const sessionState& s) {
    const worldRect& v = s.edges;
    return zoomLowest <= s.zoom && s.zoom <= zoomHighest &&
           worldValues(s.viewCentreX, s.viewCentreY, v.left, v.right, v.top, v.bottom) && v.left < v.right &&
           v.top < v.bottom && lowestJumpState <= s.jumpState && s.jumpState <= highestJumpState &&
           isFileName(s.fileName);
}

bool isMotion(const ballMotion& m) {
    return worldValues(m.vx, m.vy, m.prevX, m.prevY) && std::isfinite(m.screenX) && std::isfinite(m.screenY) &&
           std::isfinite(m.screenRadius) && m.screenRadius >= 0.0;
}

bool isVirtualLinkLook(const virtualLinkLook& v) {
    return isWorldValue(v.restLength) && v.restLength >= 0.0 && std::isfinite(v.width) && v.width >= 0.0;
}

bool parseExtras(std::string_view text, recoveryExtras& x, std::string& why) {
    why = "its recovery section is not in order";
    extrasParser p(text);
    std::string_view line;
    if (!p.nextLine(line) || line != sectionLine) return false;
    if (!p.nextLine(line)) return false;
    if (line == "mode play") {
        x.session.mode = figureMode::play;
    } else if (line == "mode draw") {
        x.session.mode = figureMode::draw;
    } else {
        return false;
    }
    sessionState& s = x.session;
    if (!p.tagged("view") ||
        !words(p, s.zoom, s.viewCentreX, s.viewCentreY, s.edges.left, s.edges.right, s.edges.top, s.edges.bottom))
        return false;
    if (!p.tagged("jump") || !words(p, s.jumpState)) return false;
    if (!p.tagged("file") || p.restOfLine().substr(0, 1) != " " ||
        !decodeName(p.restOfLine().substr(1), s.fileName))
        return false;
    std::size_t count = 0;
    // No record takes fewer than eight bytes.
    const std::size_t mostRecords = text.size() / 8;
    if (!p.tagged("links") || !words(p, x.links) || x.links > mostRecords) return false;
    if (!p.tagged("tensions") || !words(p, x.tensions) || x.tensions > mostRecords) return false;
    if (!p.tagged("balls") || !words(p, count) || count > text.size() / 16) return false;
    x.balls.resize(count);
    for (ballMotion& m : x.balls)
        if (!p.tagged("b") ||
            !words(p, m.number, m.vx, m.vy, m.prevX, m.prevY, m.screenX, m.screenY, m.screenRadius))
            return false;
    if (!p.tagged("virtual") || !words(p, count) || count > mostRecords) return false;
    x.virtualLinks.resize(count);
    for (virtualLinkLook& v : x.virtualLinks)
        if (!p.tagged("v") || !words(p, v.restLength, v.width, v.colour[0], v.colour[1], v.colour[2])) return false;
    if (!p.atEnd()) return false;
    why = "it holds values the editor never writes";
    return isSession(s) && std::all_of(x.balls.begin(), x.balls.end(), isMotion) &&
           std::all_of(x.virtualLinks.begin(), x.virtualLinks.end(), isVirtualLinkLook);
}

// Reads the file through once: the checksum of everything before its last
// line, and the recovery section from its line to there, which is all that
// is kept. The last line is read first, so a file that is no recovery file
// at all is told at once.
class recoveryStream {
public:
    recoveryStream(int fd, std::uint64_t size, const recoveryReading& how) : fd(fd), size(size), how(how) {}

    recoveryFound read(std::string& section, std::string& error) {
        if (!readCheckLine(error)) return recoveryFound::damaged;
        const std::uint64_t checked = size - checkLineSize;
        std::string chunk(std::min<std::uint64_t>(chunkSize, checked), '\0');
        std::uint64_t at = 0;
        std::string carry;  // the end of the last piece, where a section line may begin
        bool inSection = false;
        while (at < checked) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), checked - at));
            if (!readAt(chunk.data(), want, at, error)) return recoveryFound::damaged;
            crc = crc32Update(crc, chunk.data(), want);
            const std::string_view piece(chunk.data(), want);
            if (inSection) {
                section.append(piece);
            } else {
                inSection = startSection(carry, piece, section);
            }
            if (section.size() > how.memoryShare) return recoveryFound::tooLarge;
            at += want;
            if (!how.goesOn(static_cast<double>(at) / static_cast<double>(size))) return recoveryFound::cancelled;
        }
        if (crc != stored) {
            error = "its contents do not match its checksum";
            return recoveryFound::damaged;
        }
        // The last section line is the recovery section's.
        const std::size_t last = section.rfind(sectionStart());
        if (!inSection) {
            error = "its recovery section is not in order";
            return recoveryFound::damaged;
        }
        if (last != std::string::npos) section.erase(0, last + 2);
        return recoveryFound::whole;
    }

private:
    static constexpr std::size_t chunkSize = std::size_t{4} << 20;
    static const std::string& sectionStart() {
        static const std::string line = "\r\n" + std::string(sectionLine) + "\r\n";
        return line;
    }

    // Looks for the section line in the next piece of the file, and across
    // its start, where the line may begin in the end of the last piece
    // (carry). Once found, the section starts at its line; until then the
    // piece's end is carried to the next.
    static bool startSection(std::string& carry, std::string_view piece, std::string& section) {
        const std::string& line = sectionStart();
        const std::string edge = carry + std::string(piece.substr(0, std::min(piece.size(), line.size() - 1)));
        if (const std::size_t found = edge.find(line); found != std::string::npos) {
            section.assign(edge, found + 2).append(piece.substr(edge.size() - carry.size()));
            return true;
        }
        if (const std::size_t found = findSkipping(piece, line); found != std::string_view::npos) {
            section.assign(piece.substr(found + 2));
            return true;
        }
        carry += piece.substr(piece.size() - std::min(piece.size(), line.size() - 1));
        if (carry.size() > line.size() - 1) carry.erase(0, carry.size() - (line.size() - 1));
        return false;
    }

    bool readAt(char* into, std::size_t want, std::uint64_t from, std::string& error) {
        std::size_t got = 0;
        while (got < want) {
            const ssize_t n = pread(fd, into + got, want - got, static_cast<off_t>(from + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                error = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
                return false;
            }
            got += static_cast<std::size_t>(n);
        }
        return true;
    }

    // The last line holds the checksum of everything before it, and starts
    // a line of its own.
    bool readCheckLine(std::string& error) {
        error = "it is cut short or is not a recovery file";
        if (size < checkLineSize) return false;
        char tail[checkLineSize + 2];
        const std::size_t before = size > checkLineSize ? 2 : 0;
        if (!readAt(tail, checkLineSize + before, size - checkLineSize - before, error)) return false;
        const std::string_view line(tail + before, checkLineSize);
        if ((before == 2 && std::string_view(tail, 2) != "\r\n") || !line.starts_with(checkTag) ||
            !line.ends_with("\r\n"))
            return false;
        const char* digits = line.data() + checkTag.size();
        auto parsed = std::from_chars(digits, digits + 8, stored, 16);
        return parsed.ec == std::errc{} && parsed.ptr == digits + 8;
    }

    int fd;
    std::uint64_t size;
    const recoveryReading& how;
    unsigned stored = 0;
    std::uint32_t crc = 0;
};

}  // namespace

bool writeRecoveryFile(const figureSnapshot& figure, const sessionState& session, const std::string& path,
                       std::string& error) {
    safeFileWriter out;
    if (!out.open(path)) {
        error = out.error();
        return false;
    }
    out.keepChecksum();
    writeSnapshotRecords(out, figure, ballNumbers::byPlace);
    writeSession(out, session);
    writeExtras(out, figure);
    char check[16];
    std::snprintf(check, sizeof check, "%08X", static_cast<unsigned>(out.checksum()));
    out.line(std::string(checkTag) + check);
    if (!out.commit()) {
        error = out.error();
        return false;
    }
    return true;
}

recoveryFound readRecoveryExtras(const std::string& path, recoveryExtras& extras, std::string& error,
                                 const recoveryReading& how) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return recoveryFound::none;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return recoveryFound::damaged;
    }
    recoveryFound found = recoveryFound::damaged;
    std::string section;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else {
        try {
            found = recoveryStream(fd, static_cast<std::uint64_t>(st.st_size), how).read(section, error);
            if (found == recoveryFound::whole && !parseExtras(section, extras, error)) found = recoveryFound::damaged;
        } catch (const std::bad_alloc&) {
            found = recoveryFound::tooLarge;
        }
    }
    close(fd);
    if (found == recoveryFound::tooLarge) error = "it is too large for this machine's memory";
    if (found == recoveryFound::cancelled) error = "cancelled";
    return found;
}

bool recoveredFigureIsSound(const figure& f, std::string& why) {
    why = "its figure holds values the editor never keeps";
    for (const ball* b : f.allBalls)
        if (!worldValues(b->x, b->y, b->anchorX, b->anchorY) || !ballRadiusRange.holds(b->radius) ||
            !ballMassRange.holds(b->mass) || !angleStrengthRange.holds(b->angleStrength))
            return false;
    for (const link* l : f.allLinks)
        if (!isWorldValue(l->restLength) || !linkWidthRange.holds(l->width)) return false;
    for (const tension* t : f.allTensions)
        if (!std::isfinite(t->restAngle) || !angleStrengthRange.holds(t->strength)) return false;
    return true;
}

int autosavePeriodMillisecs() {
    constexpr int standard = 30000;
    const char* text = std::getenv("TUMBLA_AUTOSAVE_SECONDS");
    if (text == nullptr) return standard;
    double seconds = 0.0;
    auto r = realFromChars(text, text + std::strlen(text), seconds);
    if (r.ec != std::errc{} || *r.ptr != '\0' || !(seconds > 0.0) || seconds > 86400.0) return standard;
    return static_cast<int>(seconds * 1000.0);
}

std::string defaultRecoveryFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The base directory specification: a relative path is to be ignored.
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tumbla";
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) homeFolder = user->pw_dir;
    }
    if (homeFolder.empty()) return "";
    return homeFolder + "/.local/state/tumbla";
}

bool makeFolders(const std::string& folder, std::string& error) {
    for (std::size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            error = part + ": " + std::strerror(errno);
            return false;
        }
    }
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

namespace {

std::string timeStamp() {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stamp;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// recovery.tumbla (kept by editors that shared one file), or
// recovery-PID-DATE-TIME.tumbla; set-aside and damaged files start with a
// word after "recovery-", and a writer's temporary files with a dot.
bool isRecoveryName(std::string_view name) {
    const std::string extension(figureFileExtension);
    if (!name.starts_with(recoveryStem) || !name.ends_with(extension)) return false;
    const std::string_view middle = name.substr(recoveryStem.size(), name.size() - recoveryStem.size() - extension.size());
    return middle.empty() || (middle.size() >= 2 && middle[0] == '-' && middle[1] >= '0' && middle[1] <= '9');
}

std::string lockPathOf(const std::string& recoveryPath) {
    return recoveryPath.substr(0, recoveryPath.size() - figureFileExtension.size()) + std::string(lockExtension);
}

// The lock of a recovery file, taken without waiting: the descriptor, -1
// when a running editor holds it, -2 when there is no lock file.
int tryLock(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno == ENOENT ? -2 : -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

std::int64_t modifiedNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

std::string setAside(const std::string& path, const std::string& why, std::string& error) {
    const std::string stamp = timeStamp();
    const std::string extension(figureFileExtension);
    const std::string stem = folderOf(path) + "/" + std::string(recoveryStem);
    for (int n = 1; n < 1000; ++n) {
        std::string aside = stem + "-" + why + "-" + stamp;
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        aside += extension;
        // A hard link never replaces a file; the old name goes only
        // once the new one stands.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST) continue;
        // Where links cannot be made (some file systems), a rename that
        // checks first.
        struct stat st;
        if (lstat(aside.c_str(), &st) == 0) continue;
        if (rename(path.c_str(), aside.c_str()) == 0) return aside;
        error = std::strerror(errno);
        return "";
    }
    error = "no free name beside it";
    return "";
}

bool recoveryClaim::take(const std::string& folder, std::string& error) {
    finish();
    static int taken = 0;  // editors of one process (the tests) take names in turn
    const std::string stem =
        folder + "/" + std::string(recoveryStem) + "-" + std::to_string(getpid()) + "-" + timeStamp();
    for (int n = 1; n < 1000; ++n) {
        const std::string name = stem + "-" + std::to_string(++taken);
        const std::string lock = name + std::string(lockExtension);
        const std::string recovery = name + std::string(figureFileExtension);
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            // Writes still try this name, and say why they fail.
            error = lock + ": " + std::strerror(errno);
            ownRecovery = recovery;
            return false;
        }
        struct stat st;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || lstat(recovery.c_str(), &st) == 0) {
            // Someone else's after all: leave it to them.
            close(fd);
            unlink(lock.c_str());
            continue;
        }
        lockFd = fd;
        lockPath = lock;
        ownRecovery = recovery;
        return true;
    }
    error = "no free name in " + folder;
    return false;
}

void recoveryClaim::finish() {
    if (lockFd < 0) return;
    unlink(lockPath.c_str());
    release();
}

void recoveryClaim::release() {
    if (lockFd >= 0) close(lockFd);
    lockFd = -1;
}

orphanRecovery::orphanRecovery(orphanRecovery&& other) noexcept
    : path(std::move(other.path)), lock(std::move(other.lock)), fd(std::exchange(other.fd, -1)),
      modifiedNs(other.modifiedNs) {}

orphanRecovery& orphanRecovery::operator=(orphanRecovery&& other) noexcept {
    if (this != &other) {
        letGo();
        path = std::move(other.path);
        lock = std::move(other.lock);
        fd = std::exchange(other.fd, -1);
        modifiedNs = other.modifiedNs;
    }
    return *this;
}

orphanRecovery::~orphanRecovery() { letGo(); }

void orphanRecovery::letGo() {
    if (fd < 0) return;
    // Removed while still held, so no other editor takes the lock of a file
    // this one has just moved away.
    unlink(lock.c_str());
    close(fd);
    fd = -1;
}

std::vector<orphanRecovery> findOrphanRecoveries(const std::string& folder) {
    std::vector<orphanRecovery> found;
    std::vector<std::string> lockNames;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return found;
    std::vector<std::string> recoveryNames;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (isRecoveryName(name)) recoveryNames.emplace_back(name);
        const std::string asRecovery =
            name.ends_with(lockExtension)
                ? std::string(name.substr(0, name.size() - lockExtension.size())) + std::string(figureFileExtension)
                : "";
        if (!asRecovery.empty() && isRecoveryName(asRecovery)) lockNames.emplace_back(name);
    }
    closedir(dir);
    for (const std::string& name : recoveryNames) {
        const std::string path = folder + "/" + name;
        const std::string lock = lockPathOf(path);
        const int fd = tryLock(lock);
        if (fd == -1) continue;  // its editor is running
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            if (fd >= 0) close(fd);
            continue;
        }
        found.emplace_back(path, fd >= 0 ? lock : "", fd, modifiedNs(st));
    }
    // An editor that ended without unsaved work and without removing its
    // lock file (a kill) leaves the lock file alone.
    for (const std::string& name : lockNames) {
        const std::string lock = folder + "/" + name;
        const std::string recovery = lock.substr(0, lock.size() - lockExtension.size()) + std::string(figureFileExtension);
        struct stat st;
        if (lstat(recovery.c_str(), &st) == 0) continue;
        const int fd = tryLock(lock);
        if (fd < 0) continue;
        if (lstat(recovery.c_str(), &st) != 0) unlink(lock.c_str());
        close(fd);
    }
    std::sort(found.begin(), found.end(), [](const orphanRecovery& a, const orphanRecovery& b) {
        return a.modifiedNs != b.modifiedNs ? a.modifiedNs > b.modifiedNs : a.path > b.path;
    });
    return found;
}

bool adoptRecovery(const orphanRecovery& orphan, const recoveryClaim& claim, std::string& error) {
    if (rename(orphan.path.c_str(), claim.recoveryPath().c_str()) == 0) return true;
    error = std::strerror(errno);
    return false;
}

void recoveryWriter::perform(job& j) {
    if (j.what == action::write) {
        j.ok = writeRecoveryFile(j.figure, j.session, j.path, j.error);
    } else {
        j.ok = unlink(j.path.c_str()) == 0 || errno == ENOENT;
        if (!j.ok) j.error = std::strerror(errno);
    }
}

void recoveryWriter::start(job next) {
    current = std::move(next);
    holding = true;
    tasks->enqueue(writing, [this] { perform(current); });
}

bool recoveryWriter::finished(job& out) {
    if (!holding || !writing.idle()) return false;
    return wait(out);
}

bool recoveryWriter::wait(job& out) {
    if (!holding) return false;
    tasks->wait(writing);
    out = std::move(current);
    current = job{};
    holding = false;
    return true;
}

void recoveryWriter::wait() {
    job ignored;
    wait(ignored);
}

}  // namespace tumbla
