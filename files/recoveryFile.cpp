// SPDX-License-Identifier: MIT
#include "files/recoveryFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "files/figureFile.h"
#include "files/numberText.h"
#include "files/safeFileWriter.h"

namespace tumbla {

namespace {

constexpr std::string_view sectionLine = "Recovery 1";
constexpr std::string_view checkTag = "check ";
// No recovery file of a figure that fits in memory comes near this.
constexpr std::size_t largestRecoveryFile = std::size_t{4} << 30;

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
        auto r = std::from_chars(words.data(), end, value);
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

bool parseExtras(std::string_view text, recoveryExtras& x) {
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
    if (!p.tagged("links") || !words(p, x.links)) return false;
    if (!p.tagged("tensions") || !words(p, x.tensions)) return false;
    if (!p.tagged("balls") || !words(p, count) || count > text.size() / 16) return false;
    x.balls.resize(count);
    for (ballMotion& m : x.balls)
        if (!p.tagged("b") ||
            !words(p, m.number, m.vx, m.vy, m.prevX, m.prevY, m.screenX, m.screenY, m.screenRadius))
            return false;
    if (!p.tagged("virtual") || !words(p, count) || count > text.size() / 8) return false;
    x.virtualLinks.resize(count);
    for (virtualLinkLook& v : x.virtualLinks)
        if (!p.tagged("v") || !words(p, v.restLength, v.width, v.colour[0], v.colour[1], v.colour[2])) return false;
    return p.atEnd();
}

bool readWholeFile(const std::string& path, std::string& text, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= largestRecoveryFile;
    if (!ok) error = "not a regular file of a possible size";
    if (ok) {
        text.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        while (got < text.size()) {
            ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ok = false;
                error = n < 0 ? std::strerror(errno) : "the file became shorter while it was read";
                break;
            }
            got += static_cast<std::size_t>(n);
        }
    }
    close(fd);
    return ok;
}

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

recoveryFound readRecoveryExtras(const std::string& path, recoveryExtras& extras, std::string& error) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 && errno == ENOENT) return recoveryFound::none;
    std::string text;
    if (!readWholeFile(path, text, error)) return recoveryFound::damaged;
    // The last line holds the checksum of everything before it.
    const std::size_t lastLine = text.size() >= 2 ? text.rfind("\r\n", text.size() - 3) : std::string::npos;
    const std::size_t checkAt = lastLine == std::string::npos ? 0 : lastLine + 2;
    unsigned stored = 0;
    std::string_view check = std::string_view(text).substr(checkAt);
    auto parsed = std::from_chars(check.data() + std::min(check.size(), checkTag.size()), check.data() + check.size(),
                                  stored, 16);
    if (check.substr(0, checkTag.size()) != checkTag || check.size() != checkTag.size() + 8 + 2 ||
        parsed.ptr != check.data() + checkTag.size() + 8) {
        error = "it is cut short or is not a recovery file";
        return recoveryFound::damaged;
    }
    const auto computed = crc32_z(0, reinterpret_cast<const Bytef*>(text.data()), checkAt);
    if (computed != stored) {
        error = "its contents do not match its checksum";
        return recoveryFound::damaged;
    }
    const std::size_t section = text.rfind(std::string("\r\n") + std::string(sectionLine) + "\r\n");
    if (section == std::string::npos ||
        !parseExtras(std::string_view(text).substr(section + 2, checkAt - section - 2), extras)) {
        error = "its recovery section is not in order";
        return recoveryFound::damaged;
    }
    return recoveryFound::whole;
}

int autosavePeriodMillisecs() {
    constexpr int standard = 30000;
    const char* text = std::getenv("TUMBLA_AUTOSAVE_SECONDS");
    if (text == nullptr) return standard;
    double seconds = 0.0;
    auto r = std::from_chars(text, text + std::strlen(text), seconds);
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

std::string setAside(const std::string& path, const std::string& why, std::string& error) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string extension(figureFileExtension);
    const std::string stem = path.ends_with(extension) ? path.substr(0, path.size() - extension.size()) : path;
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
    done = false;
    worker = std::thread([this] {
        perform(current);
        done = true;
    });
}

bool recoveryWriter::finished(job& out) {
    if (!worker.joinable() || !done) return false;
    return wait(out);
}

bool recoveryWriter::wait(job& out) {
    if (!worker.joinable()) return false;
    worker.join();
    out = std::move(current);
    current = job{};
    return true;
}

void recoveryWriter::wait() {
    job ignored;
    wait(ignored);
}

}  // namespace tumbla
