/*
 * Keeps one process-wide registry of classes, keyed by name and by C++ type, together with the
 * identifier tables of registered enumerations, and converts stored form values into the types
 * that setters take. Registry() builds the registry on first use, so registrations from any file's
 * static initialisers find it ready. Lookups of properties, events, fields and methods walk from a
 * class up through its parents by name. The conversion functions raise EConvertError naming the
 * kind they found.
 */
#include "rtl/class_registry.h"

#include <memory>

namespace rtl {

namespace {

struct TRegistry {
  std::map<std::string, std::unique_ptr<TClassInfo>> ByName;
  std::map<std::type_index, TClassInfo*> ByType;
  std::map<std::type_index, std::vector<std::pair<std::string, std::int64_t>>> Enums;
};

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

std::string TValue::KindName() const {
  switch (Kind) {
    case TKind::Integer: return "un entier";
    case TKind::Float: return "un nombre";
    case TKind::String: return "un texte";
    case TKind::Identifier: return "un identifiant";
    case TKind::Set: return "un ensemble";
  }
  // Reached only for a Kind outside the five listed.
  return "une valeur";
}

TClassInfo::TClassInfo(std::string name, std::string parentName, TFactory factory)
    : FName(std::move(name)), FParentName(std::move(parentName)), FFactory(std::move(factory)) {}

// An empty parent name ends the chain. A parent name that is not registered also yields nullptr,
// so every walk stops there.
const TClassInfo* TClassInfo::Parent() const { return FParentName.empty() ? nullptr : FindClass(FParentName); }

// The walk starts at this class, so a class inherits from itself.
bool TClassInfo::InheritsFrom(const TClassInfo* other) const {
  for (const TClassInfo* c = this; c; c = c->Parent())
    if (c == other) return true;
  return false;
}

TComponent* TClassInfo::CreateInstance(TComponent* owner) const {
  if (!FFactory) throw EReadError("la classe " + FName + " ne peut pas être créée");
  return FFactory(owner);
}

// Adding a name that already exists replaces its setter.
void TClassInfo::AddProperty(const std::string& name, TPropertySetter setter) { FProperties[name] = std::move(setter); }
void TClassInfo::AddEvent(const std::string& name, TEventSetter setter) { FEvents[name] = std::move(setter); }
void TClassInfo::AddField(const std::string& name, TFieldSetter setter) { FFields[name] = std::move(setter); }

std::vector<std::string> TClassInfo::FieldNames() const {
  std::vector<std::string> names;
  for (const auto& entry : FFields) names.push_back(entry.first);
  return names;
}
void TClassInfo::AddMethod(const std::string& name, TMethodGetter getter) { FMethods[name] = std::move(getter); }

// The nearest class wins: a name registered in a class hides the same name in its ancestors. The
// returned pointer refers into the map of the class where the name was found.
#define RTL_FIND_UP(Member, Type)                                   \
  for (const TClassInfo* c = this; c; c = c->Parent()) {            \
    auto it = c->Member.find(name);                                 \
    if (it != c->Member.end()) return &it->second;                  \
  }                                                                 \
  return static_cast<const Type*>(nullptr)

const TPropertySetter* TClassInfo::FindProperty(const std::string& name) const { RTL_FIND_UP(FProperties, TPropertySetter); }
const TEventSetter* TClassInfo::FindEvent(const std::string& name) const { RTL_FIND_UP(FEvents, TEventSetter); }
const TFieldSetter* TClassInfo::FindField(const std::string& name) const { RTL_FIND_UP(FFields, TFieldSetter); }
const TMethodGetter* TClassInfo::FindMethod(const std::string& name) const { RTL_FIND_UP(FMethods, TMethodGetter); }

#undef RTL_FIND_UP

TClassInfo& RegisterClassInfo(const std::string& name, const std::string& parentName, std::type_index type,
                              TClassInfo::TFactory factory) {
  auto& reg = Registry();
  // A second registration under the same name replaces the earlier TClassInfo, and the type entry
  // is set to the new one.
  auto& slot = reg.ByName[name];
  slot = std::make_unique<TClassInfo>(name, parentName, std::move(factory));
  reg.ByType[type] = slot.get();
  return *slot;
}

const TClassInfo* FindClass(const std::string& name) {
  auto& reg = Registry();
  auto it = reg.ByName.find(name);
  return it == reg.ByName.end() ? nullptr : it->second.get();
}

const TClassInfo* FindClassByType(std::type_index type) {
  auto& reg = Registry();
  auto it = reg.ByType.find(type);
  return it == reg.ByType.end() ? nullptr : it->second;
}

void RegisterEnumValues(std::type_index type, std::vector<std::pair<std::string, std::int64_t>> values) {
  Registry().Enums[type] = std::move(values);
}

std::int64_t EnumValueOf(std::type_index type, const std::string& identifier) {
  auto& enums = Registry().Enums;
  auto it = enums.find(type);
  // Identifiers are compared exactly and the first match wins. An unregistered enumeration type
  // and an unknown identifier both throw.
  if (it != enums.end())
    for (auto& [n, v] : it->second)
      if (n == identifier) return v;
  throw EConvertError("valeur inconnue " + identifier);
}

bool ValueAsBool(const TValue& value) {
  // Only the identifiers True and False are accepted, in exactly that case; a string "True" or an
  // integer 1 throws.
  if (value.Kind == TValue::TKind::Identifier) {
    if (value.Text == "True") return true;
    if (value.Text == "False") return false;
  }
  throw EConvertError("True ou False est attendu, " + value.KindName() + " trouvé");
}

std::int64_t ValueAsInteger(const TValue& value) {
  if (value.Kind == TValue::TKind::Integer) return value.Integer;
  throw EConvertError("un entier est attendu, " + value.KindName() + " trouvé");
}

double ValueAsFloat(const TValue& value) {
  if (value.Kind == TValue::TKind::Float) return value.Float;
  // An integer is accepted as a number, so a description may write 3 where 3.0 is meant.
  if (value.Kind == TValue::TKind::Integer) return static_cast<double>(value.Integer);
  throw EConvertError("un nombre est attendu, " + value.KindName() + " trouvé");
}

std::string ValueAsString(const TValue& value) {
  if (value.Kind == TValue::TKind::String) return value.Text;
  throw EConvertError("un texte est attendu, " + value.KindName() + " trouvé");
}

}  // namespace rtl
