#include "engine/data/SceneLoader.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/data/ComponentRegistry.h"

namespace ff {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

struct LoadError {
    std::string file;
    std::string pointer;
    std::string message;
};

std::string TypeOf(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "an array";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

std::string Escape(std::string_view token) {
    std::string out;
    for (char c : token) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

// Where we are in a file, for messages.
class Where {
public:
    Where(std::string file, std::string pointer) : file(std::move(file)), pointer(std::move(pointer)) {}
    Where Key(std::string_view k) const { return Where(file, pointer + "/" + Escape(k)); }
    Where Index(size_t i) const { return Where(file, pointer + "/" + std::to_string(i)); }
    [[noreturn]] void Fail(const std::string& message) const { throw LoadError{file, pointer, message}; }
    std::string file;
    std::string pointer;
};

void ExpectObject(const Json& j, const Where& w, const char* what) {
    if (!j.is_object()) w.Fail(std::string("expected ") + what + " (an object), got " + TypeOf(j));
}

float ReadFloat(const Json& j, const Where& w) {
    if (!j.is_number()) w.Fail("expected a number, got " + TypeOf(j));
    return j.get<float>();
}

Vec3 ReadVec3(const Json& j, const Where& w) {
    if (j.is_number()) {
        float s = j.get<float>();
        return Vec3(s);
    }
    if (!j.is_array() || j.size() != 3) w.Fail("expected [x, y, z], got " + TypeOf(j));
    return Vec3(ReadFloat(j[0], w.Index(0)), ReadFloat(j[1], w.Index(1)), ReadFloat(j[2], w.Index(2)));
}

Quat ReadQuat(const Json& j, const Where& w) {
    if (j.is_array() && j.size() == 4) {
        return glm::normalize(Quat(ReadFloat(j[3], w.Index(3)), ReadFloat(j[0], w.Index(0)),
                                   ReadFloat(j[1], w.Index(1)), ReadFloat(j[2], w.Index(2))));
    }
    if (!j.is_array() || j.size() != 3) w.Fail("expected euler angles [x, y, z] in degrees, got " + TypeOf(j));
    return QuatFromEuler(ReadVec3(j, w));
}

Color ReadColor(const Json& j, const Where& w) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [&](size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                  s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!ok) w.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        return Color{hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) w.Fail("expected a colour [r, g, b(, a)] or \"#RRGGBB\", got " + TypeOf(j));
    Color c{ReadFloat(j[0], w.Index(0)), ReadFloat(j[1], w.Index(1)), ReadFloat(j[2], w.Index(2)), 1.0f};
    if (j.size() == 4) c.a = ReadFloat(j[3], w.Index(3));
    return c;
}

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
    JsonFieldReader(const Json& root, Where where, std::vector<RefFixup>& fixups, bool inTemplate,
                    std::set<std::string> ignoredKeys)
        : _fixups(fixups), _inTemplate(inTemplate) {
        _stack.push_back(Frame{&root, std::move(where), {}, 0, false});
        _stack.back().consumed = std::move(ignoredKeys);
    }

    void Finish() {
        const Frame& f = _stack.back();
        CheckConsumed(f);
    }

    void Visit(const char* name, int& v) override {
        if (auto* j = Node(name)) {
            if (!j->is_number_integer()) Here(name).Fail("expected an integer, got " + TypeOf(*j));
            auto value = j->get<long long>();
            if (value < INT32_MIN || value > INT32_MAX) Here(name).Fail("integer out of range");
            v = static_cast<int>(value);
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
            v = j->get<int>();
            return;
        }
        if (!j->is_string() || !info.ValueOf(j->get<std::string>(), v)) {
            std::string names;
            for (auto& [n, val] : info.values) names += (names.empty() ? "" : ", ") + n;
            Here(name).Fail(std::string("expected a ") + info.typeName + " (" + names + "), got " +
                            (j->is_string() ? "\"" + j->get<std::string>() + "\"" : TypeOf(*j)));
        }
    }
    void VisitRef(const char* name, RefBase& ref, const RefTarget& target) override {
        auto* j = Node(name);
        if (!j) return;
        if (j->is_null()) {
            ref.handle = Handle{};
            return;
        }
        if (!j->is_string()) Here(name).Fail(std::string("expected a reference to a ") + target.typeName + " (\"@path\" or \"$template/path\"), got " + TypeOf(*j));
        std::string path = j->get<std::string>();
        if (path.empty()) {
            ref.handle = Handle{};
            return;
        }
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
    struct Frame {
        const Json* node;
        Where where;
        std::set<std::string> consumed;
        size_t index;
        bool isList;
    };

    const Json* Node(const char* name) {
        Frame& f = _stack.back();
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
            if (!f.consumed.count(it.key())) f.where.Key(it.key()).Fail("unknown field \"" + it.key() + "\"");
        }
    }

    std::vector<Frame> _stack;
    std::vector<RefFixup>& _fixups;
    bool _inTemplate;
};

class Loader {
public:
    Loader(Scene& scene) : _scene(scene) {}

    void LoadRoot(const Json& root, const std::string& file, const std::string& baseDir) {
        Where w(file, "");
        ExpectObject(root, w, "a scene");
        static const std::set<std::string> known{"include", "settings", "materials", "models", "templates", "objects"};
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!known.count(it.key())) w.Key(it.key()).Fail("unknown section \"" + it.key() + "\" (expected include, settings, materials, models, templates, objects)");
        }
        if (auto it = root.find("include"); it != root.end()) {
            if (!it->is_array()) w.Key("include").Fail("expected a list of file names");
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& inc = (*it)[i];
                if (!inc.is_string()) w.Key("include").Index(i).Fail("expected a file name");
                fs::path p = fs::path(baseDir) / inc.get<std::string>();
                std::string includeFile = p.lexically_normal().string();
                if (_includeStack.count(includeFile)) w.Key("include").Index(i).Fail("include cycle through " + includeFile);
                std::string text;
                if (!ReadFile(includeFile, text)) w.Key("include").Index(i).Fail("cannot read " + includeFile);
                // The loader keeps pointers into included files until the load ends.
                ownedIncludes.push_back(std::make_unique<Json>(Parse(text, includeFile)));
                const Json& child = *ownedIncludes.back();
                _includeStack.insert(includeFile);
                LoadRoot(child, includeFile, p.parent_path().string());
                _includeStack.erase(includeFile);
            }
        }
        if (auto it = root.find("settings"); it != root.end()) LoadSettings(*it, w.Key("settings"));
        if (auto it = root.find("materials"); it != root.end()) LoadMaterials(*it, w.Key("materials"));
        if (auto it = root.find("models"); it != root.end()) LoadModels(*it, w.Key("models"));
        if (auto it = root.find("templates"); it != root.end()) {
            if (!it->is_array()) w.Key("templates").Fail("expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) _templateJson.push_back({&(*it)[i], w.Key("templates").Index(i)});
        }
        if (auto it = root.find("objects"); it != root.end()) {
            if (!it->is_array()) w.Key("objects").Fail("expected a list of objects");
            for (size_t i = 0; i < it->size(); ++i) _objectJson.push_back({&(*it)[i], w.Key("objects").Index(i)});
        }
    }

    void Build() {
        // Templates first, complete with their references, so scene objects can be copies of them.
        std::vector<Pending> pending;
        for (auto& [j, w] : _templateJson) {
            ExpectObject(*j, w, "a template object");
            std::string name = NameOf(*j, w);
            if (_scene.FindTemplate(name)) w.Key("name").Fail("duplicate template \"" + name + "\"");
            BuildObject(*j, w, nullptr, true, pending);
        }
        ApplyFields(pending);
        ResolveFixups(true);
        pending.clear();
        for (auto& [j, w] : _objectJson) {
            ExpectObject(*j, w, "an object");
            BuildObject(*j, w, nullptr, false, pending);
        }
        ApplyFields(pending);
        ResolveFixups(false);
    }

    static bool ReadFile(const std::string& path, std::string& out) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        std::ostringstream ss;
        ss << in.rdbuf();
        out = ss.str();
        return true;
    }

    static Json Parse(const std::string& text, const std::string& file) {
        try {
            return Json::parse(text);
        } catch (const Json::parse_error& e) {
            std::string msg = e.what();
            auto at = msg.find("parse error");
            throw LoadError{file, "", at == std::string::npos ? msg : msg.substr(at)};
        }
    }

    std::vector<std::unique_ptr<Json>> ownedIncludes;

private:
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

    GameObject* BuildObject(const Json& j, const Where& w, Transform* parent, bool isTemplate, std::vector<Pending>& pending) {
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
            int layer = _scene.settings.LayerIndex(it->get<std::string>());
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
                ExpectObject((*it)[i], w.Key("children").Index(i), "an object");
                BuildObject((*it)[i], w.Key("children").Index(i), &go->transform(), isTemplate, pending);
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

    void ResolveFixups(bool templates) {
        for (auto& f : _fixups) {
            if (f.fromTemplate != templates) continue;
            std::string path = f.path;
            std::string typeSuffix;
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
                    f.ref->handle = go->GetHandle();
                    break;
                case RefTarget::Kind::Component: {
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
        SceneSettings& s = _scene.settings;
        // Layers first: the collision pairs name them.
        std::vector<std::string> keys;
        if (j.contains("layers")) keys.push_back("layers");
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() != "layers") keys.push_back(it.key());
        }
        for (const std::string& k : keys) {
            auto it = j.find(k);
            Where kw = w.Key(k);
            const Json& v = it.value();
            if (k == "layers") {
                if (!v.is_array() || v.empty() || v.size() > 32) kw.Fail("expected a list of 1 to 32 layer names");
                s.layers.clear();
                for (size_t i = 0; i < v.size(); ++i) {
                    if (!v[i].is_string()) kw.Index(i).Fail("expected a layer name");
                    s.layers.push_back(v[i].get<std::string>());
                }
            } else if (k == "ignoreCollisions") {
                if (!v.is_array()) kw.Fail("expected a list of layer pairs");
                for (size_t i = 0; i < v.size(); ++i) {
                    const Json& pair = v[i];
                    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) kw.Index(i).Fail("expected [\"LayerA\", \"LayerB\"]");
                    int a = s.LayerIndex(pair[0].get<std::string>());
                    int b = s.LayerIndex(pair[1].get<std::string>());
                    if (a < 0 || b < 0) kw.Index(i).Fail("unknown layer in pair");
                    s.ignoredLayerPairs.emplace_back(a, b);
                }
            } else if (k == "crowdCapacity") {
                if (!v.is_number_integer() || v.get<int>() < 1) kw.Fail("expected a positive integer");
                s.crowdCapacity = v.get<int>();
            } else if (k == "navCellSize") {
                s.navCellSize = ReadFloat(v, kw);
            } else if (k == "navAgentRadius") {
                s.navAgentRadius = ReadFloat(v, kw);
            } else if (k == "contactCellSize") {
                s.contactCellSize = ReadFloat(v, kw);
            } else if (k == "sky") {
                s.skyColor = ReadColor(v, kw);
            } else if (k == "fogColor") {
                s.fogColor = ReadColor(v, kw);
            } else if (k == "fogStart") {
                s.fogStart = ReadFloat(v, kw);
            } else if (k == "fogEnd") {
                s.fogEnd = ReadFloat(v, kw);
            } else {
                kw.Fail("unknown setting \"" + k + "\"");
            }
        }
    }

    void LoadMaterials(const Json& j, const Where& w) {
        ExpectObject(j, w, "materials by name");
        for (auto it = j.begin(); it != j.end(); ++it) {
            Where mw = w.Key(it.key());
            ExpectObject(it.value(), mw, "a material");
            MaterialDesc m;
            for (auto f = it.value().begin(); f != it.value().end(); ++f) {
                if (f.key() == "color") m.color = ReadColor(f.value(), mw.Key("color"));
                else if (f.key() == "emissive") {
                    Color c = ReadColor(f.value(), mw.Key("emissive"));
                    m.emissive = Vec3(c.r, c.g, c.b);
                } else if (f.key() == "transparent") {
                    if (!f.value().is_boolean()) mw.Key("transparent").Fail("expected true or false");
                    m.transparent = f.value().get<bool>();
                } else {
                    mw.Key(f.key()).Fail("unknown material field \"" + f.key() + "\" (color, emissive, transparent)");
                }
            }
            _scene.settings.materials[it.key()] = m;
        }
    }

    void LoadModels(const Json& j, const Where& w) {
        ExpectObject(j, w, "models by name");
        for (auto it = j.begin(); it != j.end(); ++it) {
            Where mw = w.Key(it.key());
            if (!it.value().is_array()) mw.Fail("expected a list of parts");
            std::vector<ModelPart> parts;
            for (size_t i = 0; i < it.value().size(); ++i) {
                const Json& pj = it.value()[i];
                Where pw = mw.Index(i);
                ExpectObject(pj, pw, "a model part");
                ModelPart p;
                for (auto f = pj.begin(); f != pj.end(); ++f) {
                    const std::string& k = f.key();
                    if (k == "mesh" || k == "material") {
                        if (!f.value().is_string()) pw.Key(k).Fail("expected a name");
                        (k == "mesh" ? p.mesh : p.material) = f.value().get<std::string>();
                    } else if (k == "position") p.position = ReadVec3(f.value(), pw.Key(k));
                    else if (k == "rotation") p.rotation = ReadVec3(f.value(), pw.Key(k));
                    else if (k == "scale") p.scale = ReadVec3(f.value(), pw.Key(k));
                    else pw.Key(k).Fail("unknown model part field \"" + k + "\" (mesh, material, position, rotation, scale)");
                }
                if (p.mesh.empty()) pw.Fail("a model part needs a \"mesh\"");
                if (!p.material.empty() && !_scene.settings.materials.count(p.material)) pw.Key("material").Fail("unknown material \"" + p.material + "\"");
                parts.push_back(p);
            }
            _scene.settings.models[it.key()] = std::move(parts);
        }
    }

    Scene& _scene;
    std::vector<std::pair<const Json*, Where>> _templateJson;
    std::vector<std::pair<const Json*, Where>> _objectJson;
    std::vector<RefFixup> _fixups;
    std::set<std::string> _includeStack;
};

std::string Format(const LoadError& e) {
    std::string out = e.file;
    if (!e.pointer.empty()) out += ": " + e.pointer;
    return out + ": " + e.message;
}

}  // namespace

const char* EnumInfo::NameOf(int value) const {
    for (auto& [n, v] : values) {
        if (v == value) return n.c_str();
    }
    return "?";
}

bool EnumInfo::ValueOf(std::string_view name, int& value) const {
    for (auto& [n, v] : values) {
        if (n == name) {
            value = v;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Scene> LoadSceneText(const std::string& text, const std::string& fileLabel, const std::string& baseDir,
                                     const std::string& name, int buildIndex, std::string& error) {
    // Includes keep their parsed JSON alive for the whole load: the loader refers into it.
    auto scene = std::make_unique<Scene>(name, buildIndex);
    try {
        Json root = Loader::Parse(text, fileLabel);
        Loader loader(*scene);
        loader.LoadRoot(root, fileLabel, baseDir);
        loader.Build();
    } catch (const LoadError& e) {
        error = Format(e);
        return nullptr;
    } catch (const std::exception& e) {
        error = fileLabel + ": " + e.what();
        return nullptr;
    }
    return scene;
}

std::unique_ptr<Scene> LoadSceneFile(const std::string& path, const std::string& name, int buildIndex, std::string& error) {
    std::string text;
    if (!Loader::ReadFile(path, text)) {
        error = path + ": cannot read the scene file";
        return nullptr;
    }
    return LoadSceneText(text, path, fs::path(path).parent_path().string(), name, buildIndex, error);
}

bool LoadSceneManifest(const std::string& path, std::vector<SceneEntry>& scenes, std::string& error) {
    std::string text;
    if (!Loader::ReadFile(path, text)) {
        error = path + ": cannot read the scene manifest";
        return false;
    }
    try {
        Json root = Loader::Parse(text, path);
        Where w(path, "");
        ExpectObject(root, w, "a manifest");
        auto it = root.find("scenes");
        if (it == root.end() || !it->is_array()) w.Key("scenes").Fail("expected a list of scenes");
        scenes.clear();
        fs::path base = fs::path(path).parent_path();
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            Where ew = w.Key("scenes").Index(i);
            ExpectObject(e, ew, "a scene entry");
            auto n = e.find("name");
            auto f = e.find("file");
            if (n == e.end() || !n->is_string()) ew.Key("name").Fail("expected a scene name");
            if (f == e.end() || !f->is_string()) ew.Key("file").Fail("expected a file name");
            scenes.push_back(SceneEntry{n->get<std::string>(), (base / f->get<std::string>()).lexically_normal().string()});
        }
    } catch (const LoadError& e) {
        error = Format(e);
        return false;
    }
    return true;
}

SceneLoaderFn FileSceneLoader() {
    return [](const SceneEntry& entry, int buildIndex, std::string& error) {
        return LoadSceneFile(entry.file, entry.name, buildIndex, error);
    };
}

}  // namespace ff
