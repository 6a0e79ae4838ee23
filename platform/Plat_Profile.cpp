#include "Plat_Profile.h"

#include "Plat_IoError.h"
#include "Plat_OutputFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Plat_IniLine {
    std::size_t begin;    // first byte of the line
    std::size_t textEnd;  // end of its text, before CR LF or LF
    std::size_t end;      // after its line end
};

std::string_view Plat_TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool Plat_SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::vector<Plat_IniLine> Plat_SplitLines(const std::string& text) {
    std::vector<Plat_IniLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t lf = text.find('\n', pos);
        std::size_t end = lf == std::string::npos ? text.size() : lf + 1;
        std::size_t textEnd = lf == std::string::npos ? text.size() : lf;
        if (textEnd > pos && text[textEnd - 1] == '\r') --textEnd;
        lines.push_back({pos, textEnd, end});
        pos = end;
    }
    return lines;
}

// The section name when the line is a section line.
bool Plat_SectionLine(std::string_view text, std::string_view& name) {
    std::string_view t = Plat_TrimBlanks(text);
    if (t.empty() || t.front() != '[') return false;
    t.remove_prefix(1);
    std::size_t close = t.find(']');
    name = Plat_TrimBlanks(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

// The key name and the position of the "=" when the line is a key line.
bool Plat_KeyLine(std::string_view text, std::string_view& name, std::size_t& equals) {
    std::string_view t = Plat_TrimBlanks(text);
    if (t.empty() || t.front() == ';') return false;
    equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    name = Plat_TrimBlanks(text.substr(0, equals));
    return true;
}

// Where section and key stand in the file: indexes of lines, or npos.
struct Plat_IniPlace {
    std::size_t section = std::string::npos;
    std::size_t key = std::string::npos;
    std::size_t equals = 0;
    std::size_t lastOfSection = std::string::npos;  // the last line of the section that is not blank
};

Plat_IniPlace Plat_Find(const std::string& text, const std::vector<Plat_IniLine>& lines, std::string_view section,
                        std::string_view key) {
    Plat_IniPlace place;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view lineText(text.data() + lines[i].begin, lines[i].textEnd - lines[i].begin);
        std::string_view name;
        if (Plat_SectionLine(lineText, name)) {
            if (place.section != std::string::npos) break;  // only the first matching section counts
            if (Plat_SameName(name, section)) place.section = place.lastOfSection = i;
            continue;
        }
        if (place.section == std::string::npos) continue;
        if (!Plat_TrimBlanks(lineText).empty()) place.lastOfSection = i;
        std::size_t equals = 0;
        if (place.key == std::string::npos && Plat_KeyLine(lineText, name, equals) && Plat_SameName(name, key)) {
            place.key = i;
            place.equals = equals;
        }
    }
    return place;
}

// Reads the whole file; false with errno set when it cannot.
bool Plat_ReadAll(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool Plat_WriteAllAt(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
}

// Creates the missing folders of the file's directory, readable by the owner only.
bool Plat_MakeParents(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    std::string dir = path.substr(0, slash);
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (!Plat_MakeParents(dir)) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool Plat_HasLineBreak(std::string_view s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos; }

// What ends the line that ends at `end` before a new line follows it: nothing after LF; at the end
// of the file, the rest of CR LF after a lone CR (read as a line end), else a whole line end.
std::string Plat_LineEndToAdd(const std::string& text, std::size_t end, const std::string& eol) {
    if (end == 0 || text[end - 1] == '\n') return {};
    return text[end - 1] == '\r' ? "\n" : eol;
}

}  // namespace

std::string Plat_GetProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                                  std::size_t bufferSize, const std::string& path) {
    std::string result = defaultValue;
    std::string text;
    if (Plat_ReadAll(path, text)) {
        std::vector<Plat_IniLine> lines = Plat_SplitLines(text);
        Plat_IniPlace place = Plat_Find(text, lines, Plat_TrimBlanks(section), Plat_TrimBlanks(key));
        if (place.key != std::string::npos) {
            const Plat_IniLine& line = lines[place.key];
            std::size_t from = line.begin + place.equals + 1;
            result = std::string(Plat_TrimBlanks(std::string_view(text.data() + from, line.textEnd - from)));
        }
    }
    std::size_t room = bufferSize == 0 ? 0 : bufferSize - 1;
    if (result.size() > room) result.resize(room);
    return result;
}

namespace {

bool Plat_Refused(const Plat_ProfileEntry& e) {
    std::string_view sectionName = Plat_TrimBlanks(e.section);
    std::string_view keyName = Plat_TrimBlanks(e.key);
    if (Plat_HasLineBreak(e.section) || Plat_HasLineBreak(e.key) || Plat_HasLineBreak(e.value)) return true;
    return sectionName.find(']') != std::string_view::npos || keyName.empty() ||
           keyName.find('=') != std::string_view::npos || keyName.front() == ';' || keyName.front() == '[';
}

// The text with the key set: an existing value replaced in place, else the key added at the end
// of its section, else the section added at the end of the file.
std::string Plat_WithEntry(const std::string& text, const Plat_ProfileEntry& e) {
    std::string_view sectionName = Plat_TrimBlanks(e.section);
    std::string_view keyName = Plat_TrimBlanks(e.key);
    std::vector<Plat_IniLine> lines = Plat_SplitLines(text);
    // New lines follow the file's own line ends; a new file gets CR LF, as on Windows.
    std::string eol = "\r\n";
    if (!lines.empty() && lines[0].end > lines[0].textEnd && lines[0].end - lines[0].textEnd == 1) eol = "\n";
    std::string keyLine = std::string(keyName) + "=" + e.value;

    Plat_IniPlace place = Plat_Find(text, lines, sectionName, keyName);
    std::string updated;
    if (place.key != std::string::npos) {
        const Plat_IniLine& line = lines[place.key];
        updated = text.substr(0, line.begin + place.equals + 1) + e.value + text.substr(line.textEnd);
    } else if (place.section != std::string::npos) {
        const Plat_IniLine& after = lines[place.lastOfSection];
        updated = text.substr(0, after.end);
        updated += Plat_LineEndToAdd(text, after.end, eol);
        updated += keyLine + eol + text.substr(after.end);
    } else {
        updated = text;
        updated += Plat_LineEndToAdd(text, text.size(), eol);
        updated += "[" + std::string(sectionName) + "]" + eol + keyLine + eol;
    }
    return updated;
}

// The file a path finally names: a symbolic link is followed to its target (also one that does
// not exist yet), so that replacing the file keeps the link.
std::string Plat_LinkTarget(const std::string& path) {
    std::string p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return p;
        target.resize(static_cast<std::size_t>(n));
        if (target.empty()) return p;
        if (target.front() != '/') {
            std::size_t slash = p.rfind('/');
            if (slash != std::string::npos) target = p.substr(0, slash + 1) + target;
        }
        p = std::move(target);
    }
    return p;
}

bool Plat_WriteWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A file that may be written in a folder that may not be (no temporary file can go beside it)
// is rewritten in place with one write, synced; what was there is put back when that fails.
bool Plat_RewriteInPlace(const std::string& path, const std::string& before, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = Plat_WriteAllAt(fd, bytes) && ::fsync(fd) == 0;
    if (!ok) {
        Plat_WriteAllAt(fd, before);
        (void)::fsync(fd);
    } else {
        (void)::fchmod(fd, 0600);  // the owner's file only, as a new one; another's stays as it is
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace

bool Plat_WriteProfileStrings(const std::vector<Plat_ProfileEntry>& entries, const std::string& path) {
    for (const Plat_ProfileEntry& e : entries)
        if (Plat_Refused(e)) return false;

    const std::string target = Plat_LinkTarget(path);
    std::string text;
    bool exists = Plat_ReadAll(target, text);
    if (!exists && errno != ENOENT) return false;
    // A file made read-only stays as it is, though its folder would let it be replaced.
    if (exists && ::access(target.c_str(), W_OK) != 0) return false;
    const std::string before = text;
    for (const Plat_ProfileEntry& e : entries) text = Plat_WithEntry(text, e);

    if (!exists && !Plat_MakeParents(target)) return false;
    try {
        // A temporary file beside it, renamed over it: the file is the old one or the new one,
        // never a mixture, whenever the program or the machine stops. The key makes it the
        // owner's alone, whatever mode it had.
        Plat_OutputFile out(target, 0600);
        if (!Plat_WriteWhole(out.fd(), text)) return false;
        out.publish();
        return true;
    } catch (const Plat_IoError& e) {
        if (exists && e.op() == Plat_IoOp::Create && (e.err() == EACCES || e.err() == EPERM))
            return Plat_RewriteInPlace(target, before, text);
        return false;
    }
}

bool Plat_WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                             const std::string& path) {
    return Plat_WriteProfileStrings({{section, key, value}}, path);
}
