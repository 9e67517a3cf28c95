#pragma once
// The class registry: every class that a form description may name is
// registered here with its stored properties, its events and, for forms, its
// published fields and handler methods. The reader resolves names through it.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "rtl/classes.h"
#include "rtl/exception.h"

namespace rtl {

// One property value as written in a form description.
struct TValue {
  enum class TKind { Integer, Float, String, Identifier, Set };
  TKind Kind = TKind::Integer;
  std::int64_t Integer = 0;
  double Float = 0;
  std::string Text;                // String and Identifier
  std::vector<std::string> Items;  // Set
  int Line = 0;

  std::string KindName() const;
};

// A stored reference to another component of the same form, by name; the
// component resolves it once the whole description is read.
struct TComponentName {
  std::string Name;
};

// A handler bound to its form, as an event stores it (a TNotifyEvent or
// another std::function type); events check the type they receive.
using TMethodPointer = std::any;

using TPropertySetter = std::function<void(TComponent& instance, const TValue& value)>;
using TEventSetter = std::function<void(TComponent& instance, const TMethodPointer& handler)>;
using TFieldSetter = std::function<void(TComponent& root, TComponent* component)>;
using TMethodGetter = std::function<TMethodPointer(TComponent& root)>;

class TClassInfo {
public:
  using TFactory = std::function<TComponent*(TComponent* owner)>;
  TClassInfo(std::string name, std::string parentName, TFactory factory);

  const std::string& Name() const { return FName; }
  // Resolved by name on use, as classes register in no particular order.
  const TClassInfo* Parent() const;
  bool InheritsFrom(const TClassInfo* other) const;
  bool IsCreatable() const { return static_cast<bool>(FFactory); }
  TComponent* CreateInstance(TComponent* owner) const;

  void AddProperty(const std::string& name, TPropertySetter setter);
  void AddEvent(const std::string& name, TEventSetter setter);
  void AddField(const std::string& name, TFieldSetter setter);
  void AddMethod(const std::string& name, TMethodGetter getter);

  // Each looks in this class, then in its ancestors; nullptr when absent.
  const TPropertySetter* FindProperty(const std::string& name) const;
  const TEventSetter* FindEvent(const std::string& name) const;
  const TFieldSetter* FindField(const std::string& name) const;
  const TMethodGetter* FindMethod(const std::string& name) const;

  // A class whose code reaches each of its own fields without asking first
  // (a form's handlers) has the reader refuse a description that lacks one.
  void RequireEveryField() { FEveryFieldRequired = true; }
  bool EveryFieldRequired() const { return FEveryFieldRequired; }
  // The names of this class's own fields.
  std::vector<std::string> FieldNames() const;

private:
  std::string FName;
  std::string FParentName;
  TFactory FFactory;
  std::map<std::string, TPropertySetter> FProperties;
  std::map<std::string, TEventSetter> FEvents;
  std::map<std::string, TFieldSetter> FFields;
  std::map<std::string, TMethodGetter> FMethods;
  bool FEveryFieldRequired = false;
};

// Registers a class under its name and C++ type; the parent must be
// registered already (registration runs during static initialisation, so a
// parent's registration is looked up lazily by name when first needed).
TClassInfo& RegisterClassInfo(const std::string& name, const std::string& parentName, std::type_index type,
                              TClassInfo::TFactory factory);
const TClassInfo* FindClass(const std::string& name);
const TClassInfo* FindClassByType(std::type_index type);

// Enumerations that form descriptions write by identifier.
void RegisterEnumValues(std::type_index type, std::vector<std::pair<std::string, std::int64_t>> values);
// The ordinal of an identifier; throws EConvertError naming the identifier.
std::int64_t EnumValueOf(std::type_index type, const std::string& identifier);

// Conversions from a stored value; each throws EConvertError when the value
// has the wrong kind.
bool ValueAsBool(const TValue& value);
std::int64_t ValueAsInteger(const TValue& value);
double ValueAsFloat(const TValue& value);
std::string ValueAsString(const TValue& value);

template <class V>
std::remove_cvref_t<V> ValueAs(const TValue& value) {
  using T = std::remove_cvref_t<V>;
  if constexpr (std::is_same_v<T, bool>) {
    return ValueAsBool(value);
  } else if constexpr (std::is_same_v<T, TComponentName>) {
    if (value.Kind != TValue::TKind::Identifier)
      throw EConvertError("un nom de composant est attendu, " + value.KindName() + " trouvé");
    return TComponentName{value.Text};
  } else if constexpr (std::is_enum_v<T>) {
    if (value.Kind != TValue::TKind::Identifier)
      throw EConvertError("un identifiant est attendu, " + value.KindName() + " trouvé");
    return static_cast<T>(EnumValueOf(typeid(T), value.Text));
  } else if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(ValueAsInteger(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(ValueAsFloat(value));
  } else {
    static_assert(std::is_same_v<T, std::string>, "unsupported property type");
    return ValueAsString(value);
  }
}

// The value type a setter takes: V of a member function void (C::*)(V), or
// of a callable (C&, V) such as a lambda.
template <class F>
struct TSetterTraits : TSetterTraits<decltype(&F::operator())> {};
template <class C, class V>
struct TSetterTraits<void (C::*)(V)> {
  using Value = std::remove_cvref_t<V>;
};
template <class L, class C, class V>
struct TSetterTraits<void (L::*)(C&, V) const> {
  using Value = std::remove_cvref_t<V>;
};
template <class C, class V>
struct TSetterTraits<void (*)(C&, V)> {
  using Value = std::remove_cvref_t<V>;
};

// Typed registration, used once per class in a static initialiser, one line
// a property:
//   const bool registered = (TRegisterClass<TLabel>("TLabel", "TControl")
//       .Property("Text", &TLabel::SetText)
//       .Property("Margins.Left", &TLabel::Margins, &TLabel::SetMargins, &TBounds::Left)
//       .Property("FontColor", ColorFromValue, &TLabel::SetFontColor), true);
template <class C>
class TRegisterClass {
public:
  TRegisterClass(const char* name, const char* parentName, bool creatable = true)
      : FInfo(RegisterClassInfo(name, parentName ? parentName : "", typeid(C),
                                creatable ? TClassInfo::TFactory(MakeFactory()) : TClassInfo::TFactory())) {}

  // setter: a member function of C or a callable (C&, V); the stored value
  // is read as V.
  template <class F>
  TRegisterClass& Property(const char* name, F setter) {
    using V = typename TSetterTraits<F>::Value;
    FInfo.AddProperty(name, [setter](TComponent& c, const TValue& v) { std::invoke(setter, Cast(c), ValueAs<V>(v)); });
    return *this;
  }
  // The same for a value with a reading of its own (a colour, a set of
  // styles): read turns the stored value into what setter takes.
  template <class R, class F>
    requires std::is_invocable_v<R, const TValue&>
  TRegisterClass& Property(const char* name, R read, F setter) {
    FInfo.AddProperty(name, [read, setter](TComponent& c, const TValue& v) { std::invoke(setter, Cast(c), read(v)); });
    return *this;
  }
  // A field of a part, such as "Margins.Left" or "TextSettings.Font.Size":
  // the part's getter and setter, then the members that lead to the field.
  // The part is read, changed in that field and set whole again.
  template <class S, class G, class... M>
    requires std::is_member_function_pointer_v<G>
  TRegisterClass& Property(const char* name, G getter, void (C::*setter)(const S&), M... path) {
    using V = std::remove_cvref_t<decltype((std::declval<S&>() .* ... .* path))>;
    return Property(name, [](const TValue& v) { return ValueAs<V>(v); }, getter, setter, path...);
  }
  // The same with a reading of its own.
  template <class R, class S, class G, class... M>
    requires std::is_invocable_v<R, const TValue&> && std::is_member_function_pointer_v<G>
  TRegisterClass& Property(const char* name, R read, G getter, void (C::*setter)(const S&), M... path) {
    FInfo.AddProperty(name, [read, getter, setter, path...](TComponent& c, const TValue& v) {
      C& instance = Cast(c);
      S part = std::invoke(getter, instance);
      (part .* ... .* path) = read(v);
      (instance.*setter)(part);
    });
    return *this;
  }
  template <class E>
  TRegisterClass& Event(const char* name, void (C::*setter)(E)) {
    using Handler = std::remove_cvref_t<E>;
    FInfo.AddEvent(name, [setter](TComponent& c, const TMethodPointer& m) {
      const Handler* h = std::any_cast<Handler>(&m);
      if (!h) throw EConvertError("le gestionnaire n'a pas la signature de l'événement");
      (Cast(c).*setter)(*h);
    });
    return *this;
  }
  template <class T>
  TRegisterClass& Field(const char* name, T* C::*member) {
    FInfo.AddField(name, [member, name](TComponent& root, TComponent* component) {
      T* typed = dynamic_cast<T*>(component);
      if (component && !typed) throw EConvertError(std::string("le champ ") + name + " n'a pas le type du composant");
      Cast(root).*member = typed;
    });
    return *this;
  }
  // Every field must have its component in a description read into C.
  TRegisterClass& RequireEveryField() {
    FInfo.RequireEveryField();
    return *this;
  }
  // A published handler; E is the event type it is stored as.
  template <class E, class... A>
  TRegisterClass& Method(const char* name, void (C::*method)(A...)) {
    FInfo.AddMethod(name, [method](TComponent& root) -> TMethodPointer {
      C* self = &Cast(root);
      return E([self, method](A... args) { (self->*method)(std::forward<A>(args)...); });
    });
    return *this;
  }

  TClassInfo& Info() { return FInfo; }

private:
  static C& Cast(TComponent& c) { return dynamic_cast<C&>(c); }
  static auto MakeFactory() {
    if constexpr (std::is_constructible_v<C, TComponent*>)
      return [](TComponent* owner) -> TComponent* { return new C(owner); };
    else
      return TClassInfo::TFactory();
  }
  TClassInfo& FInfo;
};

template <class E>
bool RegisterEnum(std::vector<std::pair<std::string, E>> values) {
  std::vector<std::pair<std::string, std::int64_t>> ordinals;
  for (auto& [n, v] : values) ordinals.emplace_back(n, static_cast<std::int64_t>(v));
  RegisterEnumValues(typeid(E), std::move(ordinals));
  return true;
}

}  // namespace rtl
