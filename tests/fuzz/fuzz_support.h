#pragma once
// What every fuzz target shares: one scratch folder per process, the names the fixed clock
// gives, and the checks that must hold after every input. A broken check aborts, so the fuzzer
// reports it as a crash together with the input that broke it.
#include "app/Main_Dispatch.h"
#include "common/Cmn_Config.h"
#include "common/Cmn_Texts.h"
#include "platform/Plat_LineReader.h"
#include "platform/Plat_LineWriter.h"
#include "tests/test_support.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace fuzz {

inline constexpr const char* kStamp = "20090715015709_";
// A file that no conversion may touch.
inline constexpr const char* kBystander = "keep.txt";
inline constexpr const char* kBystanderBytes = "not part of the drop\r\n";

[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool ok, const std::string& what) {
    if (!ok) Broken(what);
}

// The scratch folder, made once per process under TMPDIR and removed at exit.
class Scratch {
public:
    static Scratch& get() {
        static Scratch s;
        return s;
    }
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Empties the folder and lays out the input and the bystander.
    std::string prepare(const std::string& inputName, const std::uint8_t* data, std::size_t size) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path(), ec);
        write(kBystander, kBystanderBytes, std::char_traits<char>::length(kBystanderBytes));
        write(inputName, reinterpret_cast<const char*>(data), size);
        return path(inputName);
    }

    // Every entry of the folder: regular files with their bytes; anything else is a broken check.
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            Check(e.is_regular_file(), "something other than a file appeared: " + e.path().string());
            out[e.path().filename().string()] = ReadFile(e.path().string());
        }
        return out;
    }

private:
    Scratch() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/brackenfold-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) Broken("cannot make the scratch folder " + pattern);
        dir_ = pattern;
        xmlInitParser();
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void write(const std::string& name, const char* bytes, std::size_t size) {
        std::ofstream out(path(name), std::ios::binary);
        out.write(bytes, static_cast<std::streamsize>(size));
        Check(static_cast<bool>(out), "cannot lay out " + name);
    }
    std::string dir_;
};

inline bool WellFormedXml(const std::string& bytes) {
    // No network, no external DTD, no messages on stderr; large text nodes allowed.
    xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "out.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!doc) return false;
    xmlFreeDoc(doc);
    return true;
}

inline bool ValidUtf8(std::string_view t) {
    for (std::size_t i = 0; i < t.size();) {
        const auto b = static_cast<unsigned char>(t[i]);
        const std::size_t n = b < 0x80 ? 1 : (b >= 0xC2 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF4) ? 4 : 0;
        if (n == 0 || i + n > t.size()) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(t[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// The Leaflet page: UTF-8 HTML that an HTML parser reads as Leaflet's script by its pinned
// address and the page's own, whose text holds nothing that could end it or open a comment (no
// "</", no "<!"); no text outside the script and the title, no event-handler attribute.
inline void CheckLeafletPage(const std::map<std::string, std::string>& files, const std::string& name) {
    auto it = files.find(name);
    Check(it != files.end(), name + " is missing");
    const std::string& page = it->second;
    Check(page.rfind("<!DOCTYPE html>\r\n", 0) == 0, name + " is no HTML5 page");
    Check(ValidUtf8(page), name + " is not UTF-8");
    const std::size_t open = page.find("    <script>\r\n");
    const std::size_t close = page.find("</script>", open);
    Check(open != std::string::npos && close != std::string::npos, name + " has no script of its own");
    const std::string_view code = std::string_view(page).substr(open + 12, close - open - 12);
    Check(code.find("</") == std::string_view::npos && code.find("<!") == std::string_view::npos,
          name + ": the script holds text that could end it");

    htmlDocPtr doc = htmlReadMemory(page.data(), static_cast<int>(page.size()), "page.htm", "UTF-8",
                                    HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | XML_PARSE_HUGE);
    Check(doc != nullptr, name + " does not parse as HTML");
    std::vector<xmlNodePtr> scripts;
    std::string stray;
    bool handler = false;
    auto walk = [&](auto& self, xmlNodePtr node, bool inside) -> void {
        for (; node; node = node->next) {
            if (node->type == XML_TEXT_NODE && !inside) {
                const xmlChar* c = node->content;
                for (; c && *c; ++c)
                    if (*c != ' ' && *c != '\r' && *c != '\n' && *c != '\t') stray = reinterpret_cast<const char*>(node->content);
            }
            if (node->type != XML_ELEMENT_NODE) continue;
            const std::string tag = reinterpret_cast<const char*>(node->name);
            for (xmlAttrPtr a = node->properties; a; a = a->next)
                if ((a->name[0] == 'o' || a->name[0] == 'O') && (a->name[1] == 'n' || a->name[1] == 'N')) handler = true;
            if (tag == "script") scripts.push_back(node);
            self(self, node->children, inside || tag == "script" || tag == "title");
        }
    };
    walk(walk, xmlDocGetRootElement(doc), false);
    bool leaflet = false;
    std::string own;
    if (scripts.size() == 2) {
        xmlChar* src = xmlGetProp(scripts[0], reinterpret_cast<const xmlChar*>("src"));
        leaflet = src && std::string(reinterpret_cast<const char*>(src)) == Cmn_LeafletJsAddress;
        xmlFree(src);
        xmlChar* text = xmlNodeGetContent(scripts[1]);
        if (text) own = reinterpret_cast<const char*>(text);
        xmlFree(text);
    }
    const std::size_t count = scripts.size();
    xmlFreeDoc(doc);
    Check(count == 2, name + ": " + std::to_string(count) + " script elements");
    Check(leaflet, name + ": the first script is not Leaflet by its pinned address");
    // (the parser reads CR LF as LF)
    std::string raw(code);
    for (std::size_t at = raw.find("\r\n"); at != std::string::npos; at = raw.find("\r\n", at)) raw.erase(at, 1);
    for (std::size_t at = own.find("\r\n"); at != std::string::npos; at = own.find("\r\n", at)) own.erase(at, 1);
    Check(own == raw, name + ": the parser ends the page's script elsewhere than at its end tag");
    Check(stray.empty(), name + ": text outside the script: " + stray.substr(0, 60));
    Check(!handler, name + ": an event-handler attribute");
}

inline void CheckXml(const std::map<std::string, std::string>& files, const std::string& name) {
    auto it = files.find(name);
    Check(it != files.end(), name + " is missing");
    Check(WellFormedXml(it->second), name + " is not well-formed XML");
}

// The folder holds exactly these names; the input and the bystander are unchanged.
inline void CheckLeft(const std::map<std::string, std::string>& files, const std::set<std::string>& wanted,
                      const std::string& inputName, const std::string& inputBytes, const std::string& when) {
    std::set<std::string> names;
    for (const auto& kv : files) names.insert(kv.first);
    if (names != wanted) {
        std::string have, want;
        for (const auto& n : names) have += " " + n;
        for (const auto& n : wanted) want += " " + n;
        Broken(when + ": files left" + have + ", wanted" + want);
    }
    Check(files.at(inputName) == inputBytes, "the input changed");
    Check(files.at(kBystander) == kBystanderBytes, "a file outside the drop changed");
    // Every line written ends with CR LF, the last one too.
    for (const auto& [name, bytes] : files) {
        if (name == inputName || name == kBystander) continue;
        Check(bytes.empty() || (bytes.size() >= 2 && bytes.compare(bytes.size() - 2, 2, "\r\n") == 0),
              name + " does not end with CR LF");
        for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
            Check(at > 0 && bytes[at - 1] == '\r', name + " has a line end without CR");
    }
}

// "###.000000": an optional minus, integer digits (none for 0), a point, exactly six decimals.
inline bool DegreesText(std::string_view t) {
    if (!t.empty() && t.front() == '-') t.remove_prefix(1);
    std::size_t dot = t.find('.');
    if (dot == std::string_view::npos || t.size() - dot != 7 || (dot > 0 && t[0] == '0')) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (i != dot && (t[i] < '0' || t[i] > '9')) return false;
    return true;
}

// Every marker line carries decimal degrees the page and the KML can use.
inline void CheckMarkerValues(const std::string& marker) {
    for (std::size_t at = marker.find(" lat=\""); at != std::string::npos; at = marker.find(" lat=\"", at + 1)) {
        std::size_t latEnd = marker.find('"', at + 6);
        std::size_t lng = marker.find(" lng=\"", latEnd);
        std::size_t lngEnd = marker.find('"', lng + 6);
        Check(latEnd != std::string::npos && lng == latEnd + 1 && lngEnd != std::string::npos, "a marker line out of form");
        Check(DegreesText(std::string_view(marker).substr(at + 6, latEnd - at - 6)), "a latitude that is no number");
        Check(DegreesText(std::string_view(marker).substr(lng + 6, lngEnd - lng - 6)), "a longitude that is no number");
    }
}

inline void CheckOneBox(const RecordingSink& sink, const std::string& when) {
    Check(sink.boxes.size() == 1, when + ": " + std::to_string(sink.boxes.size()) + " boxes instead of one");
    Check(sink.boxes[0].title == Cmn_BoxTitle, "a box without the title");
}

// FNV-1a over the input: picks the options of a drop, so that mutations reach every combination.
inline std::uint32_t Hash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
    return h;
}

inline void ChooseOptions(ConversionRequest& r, std::uint32_t h) {
    switch (h % 3) {
    case 0: r.ShowMarks = r.ShowLine = true; break;
    case 1: r.ShowMarks = true; r.ShowLine = false; break;
    default: r.ShowMarks = false; r.ShowLine = true; break;
    }
    h /= 3;
    r.MarkEarth = h & 1;
    r.Ani = (h & 2) ? "1" : "0";
    r.Iti = (h & 4) && r.ShowMarks ? "1" : "0";
    static const char* const kThin[] = {"01", "02", "07", "100"};
    r.ThinText = kThin[(h >> 3) & 3];
    static const char* const kZoom[] = {"01", "07", "18", "13"};
    r.ZoomText = kZoom[(h >> 5) & 3];
    r.Key = (h & 128) ? " k<&\"ey>\r\n " : "";
    r.PageStyle = (h & 256) ? StoG_PageStyle::Leaflet : StoG_PageStyle::V2;
    r.WriteGpx = (h & 512) != 0;
}

// Block and buffer sizes from tiny to large, so that lines span blocks and writes span flushes.
inline void ChooseSizes(std::uint32_t h) {
    static const std::size_t kBlock[] = {1, 2, 3, 5, 16, 64, 4096, 4096};
    static const std::size_t kBuffer[] = {1, 7, 64, 4096};
    Plat_LineReader::setBlockSize(kBlock[(h >> 20) & 7]);
    Plat_LineWriter::setBufferSize(kBuffer[(h >> 23) & 3]);
}

// One drop through the dispatch, and every check of what it must leave.
//   mode 0: the import text is the product.
//   modes 1, 3: an intermediate import text, removed after success; kept when a later step fails.
//   mode 2: the dropped file is the import text.
//   anyNmea (modes 0 and 1): no line of the log is fatal; a log without a usable line is no
//   data and leaves nothing; what was passed over is told in the note of the box.
inline void DropAndCheck(int mode, const std::string& inputName, const std::uint8_t* data, std::size_t size,
                         bool anyNmea = false) {
    Scratch& s = Scratch::get();
    const std::string input = s.prepare(inputName, data, size);
    const std::string inputBytes(reinterpret_cast<const char*>(data), size);

    ConversionRequest r;
    r.DroppedFiles = {input};
    r.Mode = static_cast<ConversionMode>(mode);
    r.AnyNmea = anyNmea;
    ChooseOptions(r, Hash(data, size));
    ChooseSizes(Hash(data, size));
    RecordingSink sink;
    FixedClock clock;
    Cmn_Env env{sink, clock};
    const DispatchOutcome outcome = Main_DispatchDrop(env, r);
    const auto files = s.files();

    const std::string inter = std::string(kStamp) + inputName + ".txt";
    std::string base;
    if (mode == 2) {
        base = inputName.substr(0, inputName.rfind('.'));
    } else {
        base = inter.substr(0, inter.rfind('.'));
    }
    const std::string page = std::string(kStamp) + base + ".htm";
    const std::string marker = std::string(kStamp) + base + ".xml";
    const std::string kml = std::string(kStamp) + base + ".kml";

    CheckOneBox(sink, outcome.Completed ? "completed" : "failed");
    const Plat_BoxMessage& box = sink.boxes[0];
    Check(box.note.empty() || (anyNmea && box.note.rfind(Cmn_MsgPassedOver, 0) == 0), "a note that is not the count");
    if (anyNmea) {
        // Nothing in a log of any receiver is fatal, and its import text always reads.
        Check(box.flags != Plat_BoxStop, "a log of any receiver failed: " + box.text);
        if (!outcome.Completed) {
            Check(box.flags == Plat_BoxExclamation && box.text == Cmn_MsgNoData, "a failure that is not no data");
            CheckLeft(files, {inputName, kBystander}, inputName, inputBytes, "no usable line");
            return;
        }
    }
    if (outcome.Completed) {
        Check(box.flags == Plat_BoxInformation && box.text == Cmn_MsgCompleted, "completion without its message");
        if (mode == 0) {
            CheckLeft(files, {inputName, kBystander, inter}, inputName, inputBytes, "mode 0 completed");
            Check(outcome.WrittenFiles == std::vector<std::string>{s.path(inter)}, "mode 0 names other files");
            return;
        }
        const std::string gpx = std::string(kStamp) + base + ".gpx";
        std::set<std::string> left = {inputName, kBystander, page, marker, kml};
        std::vector<std::string> written = {s.path(page), s.path(marker), s.path(kml)};
        if (r.WriteGpx) {
            left.insert(gpx);
            written.push_back(s.path(gpx));
        }
        CheckLeft(files, left, inputName, inputBytes, "completed");
        Check(outcome.WrittenFiles == written, "a completed drop names other files than it wrote");
        if (r.PageStyle == StoG_PageStyle::Leaflet) CheckLeafletPage(files, page);
        else CheckXml(files, page);
        CheckXml(files, marker);
        CheckXml(files, kml);
        if (r.WriteGpx) CheckXml(files, gpx);
        CheckMarkerValues(files.at(marker));
        return;
    }
    Check(outcome.WrittenFiles.empty(), "a failed drop names files");
    if (box.flags == Plat_BoxExclamation) {
        // No accepted line: the marker file stays with its two lines, no page, no KML.
        Check(mode != 0 && box.text == Cmn_MsgNoData, "an exclamation box that is not the no-data message");
        std::set<std::string> left = {inputName, kBystander, marker};
        if (mode != 2) left.insert(inter);
        CheckLeft(files, left, inputName, inputBytes, "no data");
        Check(files.at(marker) == "<markers>\r\n</markers>\r\n", "the no-data marker file is not its two lines");
        CheckXml(files, marker);
        return;
    }
    Check(box.flags == Plat_BoxStop, "a failure box without the stop icon");
    Check(box.text.rfind(Cmn_ErrNumberLabel, 0) == 0, "a failure box that is not an error report");
    if (box.file == input) {
        // The first converter rejected the dropped file: nothing of its own is left.
        CheckLeft(files, {inputName, kBystander}, inputName, inputBytes, "first step failed");
    } else if (box.file == s.path(inter) && (mode == 1 || mode == 3)) {
        // The marker phase rejected the intermediate: the intermediate stays, nothing else.
        CheckLeft(files, {inputName, kBystander, inter}, inputName, inputBytes, "marker phase failed");
    } else {
        Broken("a failure reported for an unexpected file: " + box.file + " / " + box.text);
    }
}

}  // namespace fuzz
