/*
 * Turns a scene's JSON, together with the files it includes, into a Scene, and reads the manifest
 * that lists scenes. The public functions resolve the paths, then Load parses the text and runs
 * Loader in two passes: LoadRoot gathers settings, templates and objects from the include tree,
 * and Build creates the objects, applies component fields and then resolves references. Between
 * these steps raw pointers into the parsed JSON and into components are kept, so both must stay in
 * place until Build returns. Faults in the content are thrown as LoadError and end as one line in
 * `error`, with no scene returned.
 */
#include "engine/data/SceneLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/data/SceneJson.h"
#include "engine/data/SettingsReaders.h"
#include "engine/physics/PhysicsSettings.h"

namespace ff {
namespace {

using namespace scenejson;
namespace fs = std::filesystem;

// The game's largest scene file is a few hundred kilobytes.
constexpr std::size_t kMaxSceneFileBytes = std::size_t{16} << 20;
// Far deeper than any scene needs, far shallower than what the loader's recursion can take.
constexpr int kMaxObjectDepth = 64;
// Components on one object, and in one template's whole tree: the shipped scenes use at most 13 and
// 167. A template is copied while the game plays (units, icons, notices), so one far past that makes
// every copy a frame's worth of work.
constexpr std::size_t kMaxComponentsPerObject = 64;
constexpr std::size_t kMaxComponentsPerTemplate = 1024;
// Counts nested JSON brackets. The object limit is met well before this one: with the root, its
// list and two levels for each nested object, an object at depth 64 opens bracket 2 * 64 + 1 =
// 129.
constexpr int kMaxJsonDepth = 256;
// Error lines echo names from the file; a runaway name must not turn one line into megabytes.
constexpr std::size_t kMaxFileInMessage = 240;
constexpr std::size_t kMaxPointerInMessage = 240;
constexpr std::size_t kMaxTextInMessage = 400;

// A reference field read from the file but not yet pointed at its object. `ref` is the field
// itself, inside its component, so it must not move or die before ResolveFixups has written the
// handle. `where` is kept so that a bad path is still reported at its own place.
struct RefFixup {
    RefBase* ref;
    const RefTarget* target;
    std::string path;
    Where where;
    bool fromTemplate;
};

// Applies the JSON object of one component (or struct) to its declared fields.
class JsonFieldReader final : public FieldVisitor {
public:
    // `ignoredKeys` start out as consumed, so keys the loader has handled itself, such as "type",
    // are not reported as unknown. The JSON is held by pointer and must outlive the reader.
    JsonFieldReader(const Json& root, Where where, std::vector<RefFixup>& fixups, bool inTemplate,
                    std::set<std::string> ignoredKeys)
        : _fixups(fixups), _inTemplate(inTemplate) {
        _stack.push_back(Frame{&root, std::move(where), {}, 0, false});
        _stack.back().consumed = std::move(ignoredKeys);
    }

    // Call it after the component has visited its fields: only then is a key that nothing asked
    // for known to be a mistake. Nested records get the same check in EndStruct.
    void Finish() {
        const Frame& f = _stack.back();
        CheckConsumed(f);
    }

    void Visit(const char* name, int& v) override {
        // An absent key leaves the field as it is: at its default in a new component, at the
        // template's value in one changed through "set". The other visits treat absence the same
        // way.
        if (auto* j = Node(name)) {
            v = static_cast<int>(ReadInteger(*j, Here(name), INT_MIN, INT_MAX));
        }
    }
    void Visit(const char* name, float& v) override {
        if (auto* j = Node(name)) v = ReadFloat(*j, Here(name));
    }
    void Visit(const char* name, bool& v) override {
        if (auto* j = Node(name)) {
            if (!j->is_boolean()) Here(name).Fail("expected true or false, got " + TypeOf(*j));
            v = j->get<bool>();
        }
    }
    void Visit(const char* name, std::string& v) override {
        if (auto* j = Node(name)) {
            if (!j->is_string()) Here(name).Fail("expected a string, got " + TypeOf(*j));
            v = j->get<std::string>();
        }
    }
    void Visit(const char* name, Vec3& v) override {
        if (auto* j = Node(name)) v = ReadVec3(*j, Here(name));
    }
    void Visit(const char* name, Quat& v) override {
        if (auto* j = Node(name)) v = ReadQuat(*j, Here(name));
    }
    void Visit(const char* name, Color& v) override {
        if (auto* j = Node(name)) v = ReadColor(*j, Here(name));
    }
    void VisitEnum(const char* name, int& v, const EnumInfo& info) override {
        auto* j = Node(name);
        if (!j) return;
        if (j->is_number_integer()) {
            // A number must still be one of the values: code switches over them.
            int number = static_cast<int>(ReadInteger(*j, Here(name), INT_MIN, INT_MAX));
            for (const auto& [n, value] : info.values) {
                if (value == number) {
                    v = number;
                    return;
                }
            }
        }
        if (!j->is_string() || !info.ValueOf(j->get<std::string>(), v)) {
            std::string names;
            for (auto& [n, val] : info.values) names += (names.empty() ? "" : ", ") + n;
            std::string got = j->is_string()           ? "\"" + j->get<std::string>() + "\""
                              : j->is_number_integer() ? j->dump()
                                                       : TypeOf(*j);
            Here(name).Fail(std::string("expected a ") + info.typeName + " (" + names + "), got " + got);
        }
    }
    void VisitRef(const char* name, RefBase& ref, const RefTarget& target) override {
        auto* j = Node(name);
        if (!j) return;
        if (j->is_null()) {
            // Null clears the reference, as an empty string does below. Leaving the key out keeps
            // what the field holds, so an instance can drop a reference its template has.
            ref.handle = Handle{};
            return;
        }
        if (!j->is_string()) Here(name).Fail(std::string("expected a reference to a ") + target.typeName + " (\"@path\" or \"$template/path\"), got " + TypeOf(*j));
        std::string path = j->get<std::string>();
        if (path.empty()) {
            ref.handle = Handle{};
            return;
        }
        // The object may not exist yet, so only the path is noted here and ResolveFixups looks it
        // up after the batch is built.
        _fixups.push_back(RefFixup{&ref, &target, path, Here(name), _inTemplate});
    }
    bool BeginList(const char* name, size_t& size) override {
        auto* j = Node(name);
        if (!j) return false;
        if (!j->is_array()) Here(name).Fail("expected a list, got " + TypeOf(*j));
        size = j->size();
        _stack.push_back(Frame{j, Here(name), {}, 0, true});
        return true;
    }
    void BeginElement(size_t index) override { _stack.back().index = index; }
    void EndList() override { _stack.pop_back(); }
    bool BeginStruct(const char* name) override {
        auto* j = Node(name);
        if (!j) return false;
        ExpectObject(*j, Here(name), "a record");
        _stack.push_back(Frame{j, Here(name), {}, 0, false});
        return true;
    }
    void EndStruct() override {
        CheckConsumed(_stack.back());
        _stack.pop_back();
    }

private:
    // One open record or list, innermost last. `consumed` matters for records only and `index` for
    // lists only.
    struct Frame {
        const Json* node;
        Where where;
        std::set<std::string> consumed;
        size_t index;
        bool isList;
    };

    const Json* Node(const char* name) {
        Frame& f = _stack.back();
        // In a list the element comes from the index and the field name is unused, so BeginElement
        // must first have set an index below the list's size.
        if (f.isList) return &(*f.node)[f.index];
        auto it = f.node->find(name);
        if (it == f.node->end()) return nullptr;
        f.consumed.insert(name);
        return &*it;
    }
    Where Here(const char* name) const {
        const Frame& f = _stack.back();
        return f.isList ? f.where.Index(f.index) : f.where.Key(name);
    }
    static void CheckConsumed(const Frame& f) {
        for (auto it = f.node->begin(); it != f.node->end(); ++it) {
            // Without this a misspelt key would be dropped in silence and its field would keep the
            // default.
            if (!f.consumed.count(it.key())) f.where.Key(it.key()).Fail("unknown field \"" + it.key() + "\"");
        }
    }

    std::vector<Frame> _stack;
    std::vector<RefFixup>& _fixups;
    bool _inTemplate;
};

// The byte at `offset` (from 0) as "line L, column C" (both from 1): where the parser stopped.
std::string LineColumn(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    auto end = text.begin() + static_cast<std::ptrdiff_t>(offset);
    std::size_t line = 1 + static_cast<std::size_t>(std::count(text.begin(), end, '\n'));
    // Offset 0 is handled apart because offset - 1 would wrap around and search the whole text.
    std::size_t lineStart = offset == 0 ? std::string::npos : text.rfind('\n', offset - 1);
    std::size_t column = lineStart == std::string::npos ? offset + 1 : offset - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Where a bracket first opens deeper than `limit` (outside strings), for the depth error.
std::size_t OffsetPastDepth(const std::string& text, int limit) {
    // The parser's opening events carry no offset, so the text is scanned again once the limit is
    // known to be passed. Brackets are counted as JsonBuilder counts them: with a limit of 256
    // both stop at the 257th one open.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Builds the document from the parser's events. Unlike the library's own builder it stops at a depth
// limit, and every parse failure (a number overflow too) keeps the place where it happened.
class JsonBuilder {
public:
    explicit JsonBuilder(Json& root) : _root(root) {}

    bool null() { return Add(Json(nullptr)); }
    bool boolean(bool value) { return Add(Json(value)); }
    bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
    bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
    bool number_float(Json::number_float_t value, const std::string&) { return Add(Json(value)); }
    bool string(std::string& value) { return Add(Json(std::move(value))); }
    bool binary(Json::binary_t&) { return false; }  // JSON text has no binary values
    bool start_object(std::size_t) { return Open(Json(Json::value_t::object)); }
    bool key(std::string& key) {
        // Makes the member at once, as null, for the value event that follows to fill. A key that
        // appears twice yields the same member, so the later value replaces the earlier.
        _member = &(*_open.back())[key];
        return true;
    }
    bool end_object() {
        _open.pop_back();
        return true;
    }
    bool start_array(std::size_t) { return Open(Json(Json::value_t::array)); }
    bool end_array() {
        _open.pop_back();
        return true;
    }
    bool parse_error(std::size_t offset, const std::string&, const Json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." or
        // "[json.exception.out_of_range.406] number overflow parsing '1e400'": keep what went wrong.
        std::string what = e.what();
        // In the first form the text after "] " starts with "parse error", so the part up to the
        // next ": " is cut as well and "syntax error ..." is left; ParseJson puts its own line and
        // column in front. The second form keeps everything after the bracket.
        std::size_t start = what.find("] ");
        start = start == std::string::npos ? 0 : start + 2;
        if (what.compare(start, 11, "parse error") == 0) {
            std::size_t colon = what.find(": ", start);
            if (colon != std::string::npos) start = colon + 2;
        }
        errorOffset = offset;
        error = what.substr(start);
        return false;
    }

    bool tooDeep = false;
    std::size_t errorOffset = 0;
    std::string error;

private:
    // Stores a value where the parse stands: as the document itself, at the end of the open array,
    // or in the member that key() made. Returns its address in the tree, which Open needs to fill
    // a container in place.
    Json* Place(Json value) {
        if (_open.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& parent = *_open.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *_member = std::move(value);
        return _member;
    }
    bool Add(Json value) {
        Place(std::move(value));
        return true;
    }
    bool Open(Json value) {
        // Checked before the container is added: with 256 open the next one is refused, and false
        // ends the parse. That way out does not go through parse_error, hence the separate flag.
        if (static_cast<int>(_open.size()) >= kMaxJsonDepth) {
            tooDeep = true;
            return false;
        }
        _open.push_back(Place(std::move(value)));
        return true;
    }

    Json& _root;
    // Containers being filled, outermost first. Only the innermost grows, so pointers to the others stay valid.
    std::vector<Json*> _open;
    Json* _member = nullptr;
};

Json ParseJson(const std::string& text, const std::string& file) {
    Json root;
    JsonBuilder builder(root);
    bool ok = false;
    try {
        ok = Json::sax_parse(text, &builder);
    } catch (const Json::exception& e) {
        builder.error = e.what();
    }
    if (ok) return root;
    if (builder.tooDeep) {
        throw LoadError{file, "", "parse error at " + LineColumn(text, OffsetPastDepth(text, kMaxJsonDepth)) +
                                      ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"};
    }
    throw LoadError{file, "", "parse error at " + LineColumn(text, builder.errorOffset) + ": " + builder.error};
}

bool Inside(const fs::path& path, const fs::path& folder) {
    // Compares whole path components, so /data/scenes2 is not inside /data/scenes, as a plain text
    // prefix would have it. The folder itself counts as inside. Both paths must be resolved
    // beforehand, since a ".." is just another component here.
    auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end();
}

// The asset folder as the loader compares against: absolute, with every symlink resolved.
fs::path CanonicalFolder(const std::string& folder) {
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist. An empty folder, which is what a
    // bare file name has as its parent, means the current one. If resolving fails, the folder is
    // only made absolute and tidied as text.
    fs::path resolved = fs::weakly_canonical(fs::absolute(folder.empty() ? "." : folder, error), error);
    return error ? fs::absolute(folder.empty() ? "." : folder).lexically_normal() : resolved;
}

// Where a scene file really is, once every symlink is followed: empty (with `whyNot`) when it does
// not exist or lies outside `assetRoot`.
std::string ResolveSceneFile(const std::string& path, const fs::path& assetRoot, std::string& whyNot) {
    // System calls read a name up to its first NUL, so the file opened could differ from the name
    // written in the scene.
    if (path.find('\0') != std::string::npos) {
        whyNot = "the file name holds a NUL character";
        return {};
    }
    std::error_code error;
    // canonical needs the file to exist and follows each link, so the test below sees the real
    // place: a link inside the asset folder that leads out of it is refused.
    fs::path resolved = fs::canonical(path, error);
    if (error) {
        whyNot = error == std::errc::no_such_file_or_directory ? "no such file" : error.message();
        return {};
    }
    if (!Inside(resolved, assetRoot)) {
        whyNot = "it is outside the asset folder " + assetRoot.string();
        return {};
    }
    return resolved.string();
}

// Reads a resolved scene file: only a regular file (no device, FIFO or folder) of at most
// kMaxSceneFileBytes.
bool ReadResolvedFile(const std::string& resolved, std::string& text, std::string& whyNot) {
    return ReadRegularFile(resolved, kMaxSceneFileBytes, text, whyNot) == FileRead::Read;
}

bool ReadSceneFile(const std::string& path, const fs::path& assetRoot, std::string& text, std::string& identity,
                   std::string& whyNot) {
    // The read uses the resolved path rather than `path`, so the name compared with the asset
    // folder is also the name that gets opened. It is empty when resolving failed.
    identity = ResolveSceneFile(path, assetRoot, whyNot);
    return !identity.empty() && ReadResolvedFile(identity, text, whyNot);
}

// Gathers everything first and builds after. LoadRoot calls itself for each included file and must
// be done before Build runs, since the templates and layers an object names may come from a
// different file.
class Loader {
public:
    Loader(Scene& scene, fs::path assetRoot) : _scene(scene), _assetRoot(std::move(assetRoot)) {}

    // `identity` is the file's resolved path: an include of a file already loaded is skipped, so
    // shared files included along several paths are read and parsed once.
    void LoadRoot(const Json& root, const std::string& file, const std::string& baseDir, const std::string& identity) {
        // The file goes into both sets before its includes are read: _loaded keeps it for the
        // whole load, _includeStack only while it and its includes are being read.
        _loaded.insert(identity);
        _includeStack.insert(identity);
        Where w(file, "");
        ExpectObject(root, w, "a scene");
        static const std::set<std::string> known{"include", "settings", "materials", "models", "templates", "objects"};
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!known.count(it.key())) w.Key(it.key()).Fail("unknown section \"" + it.key() + "\" (expected include, settings, materials, models, templates, objects)");
        }
        // Includes come before the file's own sections, so their settings are read earlier and
        // their templates and objects stand earlier in the lists.
        if (auto it = root.find("include"); it != root.end()) {
            if (!it->is_array()) w.Key("include").Fail("expected a list of file names");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& inc = (*it)[i];
                Where iw = w.Key("include").Index(i);
                if (!inc.is_string() || inc.get_ref<const std::string&>().empty()) iw.Fail("expected a file name");
                // Names are relative to the folder of the file that includes them, not to that of
                // the first scene file.
                fs::path p = fs::path(baseDir) / inc.get<std::string>();
                std::string includeFile = p.lexically_normal().string();
                std::string whyNot;
                std::string identity = ResolveSceneFile(includeFile, _assetRoot, whyNot);
                if (identity.empty()) iw.Fail("cannot read " + includeFile + ": " + whyNot);
                // The cycle test has to come before the one for loaded files: a file still being
                // read is in both sets, and a cycle would otherwise be skipped in silence. When A
                // includes B and C, and both include D, D is off the stack by the time C asks for
                // it and is merely skipped.
                if (_includeStack.count(identity)) iw.Fail("include cycle through " + includeFile);
                if (_loaded.count(identity)) continue;
                std::string text;
                if (!ReadResolvedFile(identity, text, whyNot)) iw.Fail("cannot read " + includeFile + ": " + whyNot);
                // The loader keeps pointers into included files until the load ends.
                ownedIncludes.push_back(std::make_unique<Json>(ParseJson(text, includeFile)));
                // Each document is behind its own pointer, so this reference holds even when
                // deeper includes make the vector grow.
                const Json& child = *ownedIncludes.back();
                LoadRoot(child, includeFile, p.parent_path().string(), identity);
            }
        }
        if (auto it = root.find("settings"); it != root.end()) LoadSettings(*it, w.Key("settings"));
        if (auto it = root.find("materials"); it != root.end()) ReadMaterials(_scene.settings, *it, w.Key("materials"));
        if (auto it = root.find("models"); it != root.end()) ReadModels(_scene.settings, *it, w.Key("models"));
        if (auto it = root.find("templates"); it != root.end()) {
            if (!it->is_array()) w.Key("templates").Fail("expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) _templateJson.push_back({&(*it)[i], w.Key("templates").Index(i)});
        }
        if (auto it = root.find("objects"); it != root.end()) {
            if (!it->is_array()) w.Key("objects").Fail("expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) _objectJson.push_back({&(*it)[i], w.Key("objects").Index(i)});
        }
        _includeStack.erase(identity);
    }

    void Build() {
        // Templates first, complete with their references, so scene objects can be copies of them.
        std::vector<Pending> pending;
        for (auto& [j, w] : _templateJson) {
            ExpectObject(*j, w, "a template object");
            std::string name = NameOf(*j, w);
            // Names are checked across the whole include tree, as all files share one template
            // list.
            if (_scene.FindTemplate(name)) w.Key("name").Fail("duplicate template \"" + name + "\"");
            // Each component of a template adds one Pending entry, nested children included, so
            // the growth of the list is the component count of the tree.
            const std::size_t before = pending.size();
            BuildObject(*j, w, nullptr, true, pending, 1);
            if (pending.size() - before > kMaxComponentsPerTemplate) {
                w.Fail(std::to_string(pending.size() - before) + " components in one template (at most " +
                       std::to_string(kMaxComponentsPerTemplate) + "): every copy of it would cost as much");
            }
        }
        // Fields and references of templates are finished before the first scene object is made:
        // an instance is a copy taken in BuildObject and would miss whatever is filled in later.
        ApplyFields(pending);
        ResolveFixups(true);
        pending.clear();
        for (auto& [j, w] : _objectJson) {
            ExpectObject(*j, w, "an object");
            BuildObject(*j, w, nullptr, false, pending, 1);
        }
        ApplyFields(pending);
        ResolveFixups(false);
    }

    std::vector<std::unique_ptr<Json>> ownedIncludes;

private:
    // A component whose fields are still to be read. The entry owns neither the component nor the
    // JSON, so both have to outlast ApplyFields.
    struct Pending {
        Component* component;
        const Json* json;
        Where where;
        bool inTemplate;
        std::set<std::string> ignored;
    };

    static std::string NameOf(const Json& j, const Where& w) {
        auto it = j.find("name");
        if (it == j.end()) return {};
        if (!it->is_string()) w.Key("name").Fail("expected a string");
        return it->get<std::string>();
    }

    // Creates one object and its children, depth first, and attaches their components, but leaves
    // the component fields to ApplyFields through `pending`. `depth` is 1 for a top-level object.
    GameObject* BuildObject(const Json& j, const Where& w, Transform* parent, bool isTemplate, std::vector<Pending>& pending,
                            int depth) {
        static const std::set<std::string> known{"name", "tag", "layer", "active", "position", "rotation", "scale",
                                                 "components", "children", "instance", "set"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!known.count(it.key())) w.Key(it.key()).Fail("unknown object key \"" + it.key() + "\"");
        }
        GameObject* go = nullptr;
        if (auto it = j.find("instance"); it != j.end()) {
            if (!it->is_string()) w.Key("instance").Fail("expected a template name");
            GameObject* tmpl = _scene.FindTemplate(it->get<std::string>());
            if (!tmpl) w.Key("instance").Fail("no template named \"" + it->get<std::string>() + "\"");
            // While templates are being built none of them has had its fields read yet, so a copy
            // made now would hold defaults.
            if (isTemplate) w.Key("instance").Fail("a template cannot be an instance of another template");
            go = _scene.Instantiate(*tmpl, parent);
        } else {
            go = isTemplate ? _scene.CreateTemplateObject(NameOf(j, w).empty() ? "GameObject" : NameOf(j, w), parent)
                            : _scene.CreateGameObject(NameOf(j, w).empty() ? "GameObject" : NameOf(j, w), parent);
        }
        if (auto it = j.find("name"); it != j.end()) go->name = NameOf(j, w);
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) w.Key("tag").Fail("expected a string");
            go->SetTag(it->get<std::string>());
        }
        if (auto it = j.find("layer"); it != j.end()) {
            if (!it->is_string()) w.Key("layer").Fail("expected a layer name");
            // Layer names come from the settings, which LoadRoot has read from every file before
            // any object is built.
            int layer = _scene.settings.Get<PhysicsSettings>().LayerIndex(it->get<std::string>());
            if (layer < 0) w.Key("layer").Fail("unknown layer \"" + it->get<std::string>() + "\" (declare it in settings.layers)");
            go->SetLayer(layer);
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (!it->is_boolean()) w.Key("active").Fail("expected true or false");
            go->SetActive(it->get<bool>());
        }
        Transform& t = go->transform();
        if (auto it = j.find("position"); it != j.end()) t.SetLocalPosition(ReadVec3(*it, w.Key("position")));
        if (auto it = j.find("rotation"); it != j.end()) t.SetLocalRotation(ReadQuat(*it, w.Key("rotation")));
        if (auto it = j.find("scale"); it != j.end()) t.SetLocalScale(ReadVec3(*it, w.Key("scale")));

        // Handled before "components", so it finds what the instance brought from its template,
        // not components this object adds itself. Only the instance's own object is searched, not
        // its children, and of two components with the same type name the first is taken.
        if (auto it = j.find("set"); it != j.end()) {
            if (!j.contains("instance")) w.Key("set").Fail("\"set\" changes fields of an instance's components; this object has no \"instance\"");
            ExpectObject(*it, w.Key("set"), "component types with field values");
            for (auto s = it->begin(); s != it->end(); ++s) {
                Component* target = nullptr;
                for (auto& c : go->components()) {
                    if (s.key() == c->TypeName()) {
                        target = c.get();
                        break;
                    }
                }
                if (!target) w.Key("set").Key(s.key()).Fail("the instance has no " + s.key() + " component");
                ExpectObject(s.value(), w.Key("set").Key(s.key()), "field values");
                pending.push_back(Pending{target, &s.value(), w.Key("set").Key(s.key()), isTemplate, {}});
            }
        }
        if (auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) w.Key("components").Fail("expected a list of components");
            if (it->size() > kMaxComponentsPerObject) {
                w.Key("components").Fail(std::to_string(it->size()) + " components on one object (at most " +
                                         std::to_string(kMaxComponentsPerObject) + ")");
            }
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& cj = (*it)[i];
                Where cw = w.Key("components").Index(i);
                ExpectObject(cj, cw, "a component");
                auto type = cj.find("type");
                if (type == cj.end() || !type->is_string()) cw.Fail("a component needs a \"type\"");
                auto component = ComponentRegistry::Get().Create(type->get<std::string>());
                if (!component) cw.Key("type").Fail("unknown component \"" + type->get<std::string>() + "\"");
                Component* raw = component.get();
                std::set<std::string> ignored{"type"};
                if (auto en = cj.find("enabled"); en != cj.end()) {
                    if (!en->is_boolean()) cw.Key("enabled").Fail("expected true or false");
                    raw->SetEnabled(en->get<bool>());
                    ignored.insert("enabled");
                }
                go->AttachComponent(std::move(component));
                pending.push_back(Pending{raw, &cj, cw, isTemplate, ignored});
            }
        }
        if (auto it = j.find("children"); it != j.end()) {
            if (!it->is_array()) w.Key("children").Fail("expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) {
                Where cw = w.Key("children").Index(i);
                ExpectObject((*it)[i], cw, "an object");
                // The top object has depth 1, so level 64 is the last one allowed: an object there
                // may not have children, while an empty list passes.
                if (depth >= kMaxObjectDepth) cw.Fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
                BuildObject((*it)[i], cw, &go->transform(), isTemplate, pending, depth + 1);
            }
        }
        return go;
    }

    void ApplyFields(std::vector<Pending>& pending) {
        for (auto& p : pending) {
            JsonFieldReader reader(*p.json, p.where, _fixups, p.inTemplate, p.ignored);
            p.component->VisitFields(reader);
            reader.Finish();
        }
    }

    // Turns noted paths into handles, for templates or for scene objects as asked. The list is not
    // cleared between the two calls, so the filter keeps template references from being resolved
    // twice.
    void ResolveFixups(bool templates) {
        for (auto& f : _fixups) {
            if (f.fromTemplate != templates) continue;
            std::string path = f.path;
            std::string typeSuffix;
            // An optional "#Type" at the end names the component. "$Tank/Turret#Gun" gives the
            // type "Gun" and the path "$Tank/Turret"; below, that splits into the template "Tank"
            // and the child path "Turret". The first '#' counts, so an object whose name contains
            // one cannot be reached.
            if (auto hash = path.find('#'); hash != std::string::npos) {
                typeSuffix = path.substr(hash + 1);
                path = path.substr(0, hash);
            }
            GameObject* go = nullptr;
            if (path.size() > 1 && path[0] == '@') {
                if (f.fromTemplate) f.where.Fail("a template can only refer to templates (\"$Name/...\"), not to scene objects: \"" + f.path + "\"");
                go = _scene.Find(path.substr(1));
            } else if (path.size() > 1 && path[0] == '$') {
                std::string rest = path.substr(1);
                auto slash = rest.find('/');
                GameObject* root = _scene.FindTemplate(rest.substr(0, slash));
                if (root && slash != std::string::npos) {
                    Transform* t = root->transform().Find(rest.substr(slash + 1));
                    root = t ? &t->gameObject() : nullptr;
                }
                go = root;
            } else {
                f.where.Fail("expected a reference \"@path\" or \"$template/path\", got \"" + f.path + "\"");
            }
            if (!go) f.where.Fail("dangling reference: no object at \"" + f.path + "\"");
            switch (f.target->kind) {
                case RefTarget::Kind::GameObject:
                case RefTarget::Kind::Transform:
                    if (!typeSuffix.empty()) f.where.Fail("a reference to an object takes no component type");
                    // Both kinds store the object's handle: a transform is a member of its object
                    // and is reached through it.
                    f.ref->handle = go->GetHandle();
                    break;
                case RefTarget::Kind::Component: {
                    // A type that differs from the field's own picks a component by exact type
                    // name, and `accepts` then decides whether the field can hold it. With no
                    // type, or the field's own, findOn chooses.
                    if (!typeSuffix.empty() && typeSuffix != f.target->typeName) {
                        // An explicit type must be the field's type or one derived from it.
                        Component* found = nullptr;
                        for (auto& c : go->components()) {
                            if (typeSuffix == c->TypeName()) {
                                found = c.get();
                                break;
                            }
                        }
                        if (!found || !f.target->accepts(found)) f.where.Fail("\"" + f.path + "\": expected a " + std::string(f.target->typeName) + " component");
                        f.ref->handle = found->GetHandle();
                        break;
                    }
                    Object* c = f.target->findOn(*go);
                    if (!c) f.where.Fail("\"" + f.path + "\" has no " + std::string(f.target->typeName) + " component");
                    f.ref->handle = c->GetHandle();
                    break;
                }
            }
        }
    }

    void LoadSettings(const Json& j, const Where& w) {
        ExpectObject(j, w, "settings");
        // Layers first: the collision pairs name them.
        std::vector<std::string> keys;
        // Iteration gives the keys in alphabetical order, not the file's, so anything sorting
        // before "layers" would otherwise be read first.
        if (j.contains("layers")) keys.push_back("layers");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "layers") keys.push_back(it.key());
        }
        for (const std::string& k : keys) {
            bool taken = false;
            for (SettingReader read : kSettingReaders) {
                // A reader returns whether the key is its own, and the first to take it ends the
                // search. A key that none takes is an error, so a misspelt setting does not pass
                // unnoticed.
                taken = read(_scene.settings, k, j.at(k), w.Key(k));
                if (taken) break;
            }
            if (!taken) w.Key(k).Fail("unknown setting \"" + k + "\"");
        }
    }

    Scene& _scene;
    fs::path _assetRoot;
    std::set<std::string> _loaded;
    std::vector<std::pair<const Json*, Where>> _templateJson;
    std::vector<std::pair<const Json*, Where>> _objectJson;
    std::vector<RefFixup> _fixups;
    std::set<std::string> _includeStack;
};

// One line, of bounded length: names from the file may hold newlines or run to megabytes.
std::string OneLine(std::string_view text, std::size_t maxBytes) {
    // An escaped byte is never shorter than the byte: one byte past the limit is enough to know where to cut.
    std::string out = Log::Printable(text.substr(0, std::min(text.size(), maxBytes + 1)));
    if (out.size() <= maxBytes) return out;
    // The byte at `cut` is the first one dropped. If it continues a character, the cut moves back
    // to that character's start: with a limit of 240 and a two-byte character at 239 and 240, it
    // ends at 239 and the whole character goes. The dots come on top of the limit.
    std::size_t cut = maxBytes;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xc0) == 0x80) --cut;  // whole UTF-8 characters
    return out.substr(0, cut) + "...";
}

// A deep pointer keeps its start and its end, where the fault is.
std::string ShortPointer(std::string_view pointer) {
    // The limit is npos - 1 because OneLine adds 1 to it: npos itself would wrap to 0 and leave
    // nothing.
    std::string line = OneLine(pointer, std::string_view::npos - 1);
    if (line.size() <= kMaxPointerInMessage) return line;
    // A third of the room goes to the start, the rest to the end. For a line of 300 bytes that is
    // 0 to 79 and 140 to 299, 80 + 160 = 240 bytes plus the dots. The loops then narrow both parts
    // to whole characters.
    std::size_t head = kMaxPointerInMessage / 3;
    std::size_t tail = line.size() - (kMaxPointerInMessage - head);
    while (head > 0 && (static_cast<unsigned char>(line[head]) & 0xc0) == 0x80) --head;
    while (tail < line.size() && (static_cast<unsigned char>(line[tail]) & 0xc0) == 0x80) ++tail;
    return line.substr(0, head) + "..." + line.substr(tail);
}

// "file: /json/pointer: what was expected", "file: parse error at line L, column C: ...", or for the
// document as a whole "file: (top level): ...".
std::string Format(const LoadError& e) {
    std::string out = OneLine(e.file, kMaxFileInMessage);
    // Parse errors carry their own line and column, so for them an empty pointer does not mean the
    // top level.
    bool positioned = e.message.compare(0, 11, "parse error") == 0;
    if (!e.pointer.empty()) {
        out += ": " + ShortPointer(e.pointer);
    } else if (!positioned) {
        out += ": (top level)";
    }
    return out + ": " + OneLine(e.message, kMaxTextInMessage);
}

std::unique_ptr<Scene> Load(const std::string& text, const std::string& fileLabel, const std::string& baseDir,
                            const std::string& identity, const fs::path& assetRoot, const std::string& name,
                            int buildIndex, std::string& error) {
    // Includes keep their parsed JSON alive for the whole load: the loader refers into it.
    auto scene = std::make_unique<Scene>(name, buildIndex);
    try {
        // `root` is declared before the loader, which keeps pointers into it, and lives until
        // Build is done.
        Json root = ParseJson(text, fileLabel);
        Loader loader(*scene, assetRoot);
        loader.LoadRoot(root, fileLabel, baseDir, identity);
        loader.Build();
    } catch (const LoadError& e) {
        error = Format(e);
        // Leaving drops the half-built scene, so a caller gets either a whole scene or null.
        return nullptr;
    } catch (const std::exception& e) {
        // Not expected: every check above throws a located LoadError. Said plainly, not dressed up as one.
        error = OneLine(fileLabel, kMaxFileInMessage) + ": unexpected failure while loading: " +
                OneLine(e.what(), kMaxTextInMessage);
        return nullptr;
    }
    return scene;
}

}  // namespace

std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel, const std::string& baseDir,
                                     const std::string& name, int buildIndex, std::string& error) {
    fs::path root = CanonicalFolder(baseDir);
    // Text has no file to resolve, so its identity is made from the folder and the label. An
    // include that leads back to a file of that name is then found as a cycle.
    return Load(text, fileLabel, baseDir, (root / fileLabel).lexically_normal().string(), root, name, buildIndex,
                error);
}

std::unique_ptr<Scene> LoadSceneFile(const std::string& path, const std::string& name, int buildIndex, std::string& error,
                                     const std::string& assetRoot) {
    std::string folder = fs::path(path).parent_path().string();
    // With no asset root given, the scene's own folder is the limit, and an include may then not
    // reach above it.
    fs::path root = CanonicalFolder(assetRoot.empty() ? folder : assetRoot);
    std::string text;
    std::string identity;
    std::string whyNot;
    if (!ReadSceneFile(path, root, text, identity, whyNot)) {
        error = OneLine(path, kMaxFileInMessage) + ": cannot read the scene file: " + whyNot;
        return nullptr;
    }
    return Load(text, path, folder, identity, root, name, buildIndex, error);
}

bool LoadSceneManifest(const std::string& path, std::vector<SceneEntry>& scenes, std::string& error,
                       const std::string& assetRoot) {
    fs::path base = fs::path(path).parent_path();
    fs::path root = CanonicalFolder(assetRoot.empty() ? base.string() : assetRoot);
    std::string text;
    std::string identity;
    std::string whyNot;
    if (!ReadSceneFile(path, root, text, identity, whyNot)) {
        error = OneLine(path, kMaxFileInMessage) + ": cannot read the scene manifest: " + whyNot;
        return false;
    }
    try {
        Json manifest = ParseJson(text, path);
        Where w(path, "");
        ExpectObject(manifest, w, "a manifest");
        auto it = manifest.find("scenes");
        if (it == manifest.end() || !it->is_array()) w.Key("scenes").Fail("expected a list of scenes");
        // Collected apart and moved over at the end, so `scenes` keeps its old content if an entry
        // is bad.
        std::vector<SceneEntry> entries;
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            Where ew = w.Key("scenes").Index(i);
            ExpectObject(e, ew, "a scene entry");
            auto n = e.find("name");
            auto f = e.find("file");
            if (n == e.end() || !n->is_string()) ew.Key("name").Fail("expected a scene name");
            if (f == e.end() || !f->is_string() || f->get_ref<const std::string&>().empty()) {
                ew.Key("file").Fail("expected a file name");
            }
            const std::string& file = f->get_ref<const std::string&>();
            if (file.find('\0') != std::string::npos) ew.Key("file").Fail("the file name holds a NUL character");
            std::string scenePath = (base / file).lexically_normal().string();
            // The file itself may come later (it is read when the scene loads); where it is must be right now.
            std::error_code ignored;
            // The weak form lets a missing file through as long as its place is within the root.
            // If the path cannot be resolved it comes back empty, which Inside rejects.
            if (!Inside(fs::weakly_canonical(fs::absolute(scenePath), ignored), root)) {
                ew.Key("file").Fail(scenePath + " is outside the asset folder " + root.string());
            }
            entries.push_back(SceneEntry{n->get<std::string>(), scenePath});
        }
        scenes = std::move(entries);
    } catch (const LoadError& e) {
        error = Format(e);
        return false;
    }
    return true;
}

SceneLoaderFn FileSceneLoader(const std::string& assetRoot) {
    // The root is captured by copy, since the returned function can be called after this one has
    // ended. An empty root makes each scene's own folder its limit.
    return [assetRoot](const SceneEntry& entry, int buildIndex, std::string& error) {
        return LoadSceneFile(entry.file, entry.name, buildIndex, error, assetRoot);
    };
}

}  // namespace ff
