/*
 * TFormReader carries out one read. ReadRoot checks that the header names the root's registered
 * class, then ReadBody walks properties, events and nested objects recursively up to each "end".
 * Nested objects are created owned by the root, recorded in FCreated, and bound to root fields,
 * which are recorded in FBoundFields. Everything stays in the loading state until FinishLoading
 * calls Loaded on each created component in creation order, then on the root. On any exception
 * Read runs Unwind, which clears the bound fields and loading flags, then rethrows the original
 * error.
 */
#include "rtl/form_reader.h"

#include <algorithm>
#include <vector>

#include "rtl/class_registry.h"
#include "rtl/exception.h"
#include "rtl/form_parser.h"

namespace rtl {

namespace {

class TFormReader {
public:
  TFormReader(TComponent& root, std::string_view text, const std::string& sourceName)
      : FRoot(root), FParser(text, sourceName) {}

  void Read();

private:
  void ReadRoot();
  void ReadBody(TComponent& component, const TClassInfo& info);
  void ReadChild(TComponent& enclosing);
  void ReadProperty(TComponent& component, const TClassInfo& info);
  void BindEvent(TComponent& component, const TClassInfo& info, const TEventSetter& setter, const TFormToken& name);
  TFormToken ExpectComponentName();
  [[noreturn]] void Fail(int line, const std::string& detail) const { FParser.Fail(line, detail); }
  // Runs one call into a component, turning its errors into read errors at
  // the given line.
  template <class F>
  void AtLine(int line, const std::string& context, F&& call);

  void FinishLoading();
  void Unwind() noexcept;

  TComponent& FRoot;
  const TClassInfo* FRootInfo = nullptr;
  TFormParser FParser;
  std::vector<TComponent*> FCreated;
  std::vector<const TFieldSetter*> FBoundFields;
};

template <class F>
void TFormReader::AtLine(int line, const std::string& context, F&& call) {
  try {
    call();
  } catch (const EReadError&) {
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    Fail(line, context + " : " + e.Message());
  }
}

void TFormReader::Read() {
  try {
    ReadRoot();
    FinishLoading();
  } catch (...) {
    Unwind();
    throw;
  }
}

void TFormReader::ReadRoot() {
  FParser.ExpectKeyword("object");
  TFormToken name = ExpectComponentName();
  FParser.ExpectSymbol(':');
  TFormToken className = FParser.ExpectIdentifier("nom de classe");
  FRootInfo = FRoot.ClassInfo();
  // The root's class must be registered, and the header name must match it exactly. An unknown
  // name and a mismatched known class give different messages.
  if (!FRootInfo || className.Text != FRootInfo->Name()) {
    if (!FindClass(className.Text)) Fail(className.Line, "classe " + Quoted(className.Text) + " inconnue");
    Fail(className.Line, "l'objet racine est de classe " + FRoot.ClassName() + ", pas " + Quoted(className.Text));
  }
  // The loading flag is set before SetName and before any property, so setters see loading from
  // the start.
  FRoot.SetLoading(true);
  AtLine(name.Line, "nom " + Quoted(name.Text), [&] { FRoot.SetName(name.Text); });
  ReadBody(FRoot, *FRootInfo);
  FParser.ExpectEndOfText();
  // When the class demands every field, each published field name must match a component owned by
  // the root.
  if (FRootInfo->EveryFieldRequired())
    for (const std::string& field : FRootInfo->FieldNames())
      if (!FRoot.FindComponent(field))
        Fail(name.Line, "composant " + Quoted(field) + " absent de la description de " + FRootInfo->Name());
}

void TFormReader::ReadBody(TComponent& component, const TClassInfo& info) {
  for (;;) {
    const TFormToken& token = FParser.Peek();
    if (token.IsKeyword("end")) {
      FParser.Take();
      return;
    }
    if (token.IsKeyword("object")) {
      ReadChild(component);
    } else if (token.Kind == TFormToken::TKind::Identifier) {
      ReadProperty(component, info);
    } else {
      Fail(token.Line, "« end » attendu, " + token.DescribeFound());
    }
  }
}

void TFormReader::ReadChild(TComponent& enclosing) {
  FParser.Take();
  TFormToken name = ExpectComponentName();
  FParser.ExpectSymbol(':');
  TFormToken className = FParser.ExpectIdentifier("nom de classe");
  const TClassInfo* info = FindClass(className.Text);
  if (!info) Fail(className.Line, "classe " + Quoted(className.Text) + " inconnue");
  if (!info->IsCreatable()) Fail(className.Line, "la classe " + Quoted(className.Text) + " ne peut pas être créée");
  // Every nested object is owned by the root, so names must be unique across the whole form
  // whatever the nesting. The check runs before anything is created.
  if (FRoot.FindComponent(name.Text))
    Fail(name.Line, "un composant nommé " + Quoted(name.Text) + " existe déjà");
  const TFieldSetter* field = FRootInfo->FindField(name.Text);
  if (!field) Fail(name.Line, "champ " + Quoted(name.Text) + " absent de " + FRootInfo->Name());

  TComponent* component = nullptr;
  // Created with the root as owner, so the root still frees the component if the read fails later.
  AtLine(className.Line, "création de " + Quoted(name.Text), [&] { component = info->CreateInstance(&FRoot); });
  // Recorded at once, so Unwind and FinishLoading cover it even if naming or binding fails next.
  FCreated.push_back(component);
  component->SetLoading(true);
  AtLine(name.Line, "nom " + Quoted(name.Text), [&] {
    component->SetName(name.Text);
    // For a first-level object, the enclosing component is the root itself.
    component->SetParentComponent(&enclosing);
  });
  AtLine(name.Line, "champ " + Quoted(name.Text), [&] { (*field)(FRoot, component); });
  // Recorded only once the binding succeeded, so Unwind resets only fields that were actually set.
  FBoundFields.push_back(field);
  ReadBody(*component, *info);
}

void TFormReader::ReadProperty(TComponent& component, const TClassInfo& info) {
  TFormToken name = FParser.Take();
  FParser.ExpectSymbol('=');
  // Events are looked up before properties, so a name registered as both is read as an event.
  if (const TEventSetter* event = info.FindEvent(name.Text)) {
    BindEvent(component, info, *event, name);
    return;
  }
  const TPropertySetter* setter = info.FindProperty(name.Text);
  if (!setter) Fail(name.Line, "la propriété " + Quoted(name.Text) + " n'existe pas pour " + info.Name());
  // The value is read only after the setter is found, so an unknown property is reported before
  // any error in its value.
  TValue value = FParser.ReadValue();
  AtLine(name.Line, "valeur incorrecte pour la propriété " + Quoted(name.Text) + " de " + info.Name(),
         [&] { (*setter)(component, value); });
}

void TFormReader::BindEvent(TComponent& component, const TClassInfo& info, const TEventSetter& setter,
                            const TFormToken& name) {
  TFormToken handler = FParser.Take();
  if (handler.Kind != TFormToken::TKind::Identifier)
    Fail(handler.Line, "l'événement " + Quoted(name.Text) + " de " + info.Name() + " attend un nom de gestionnaire, " +
                           handler.DescribeFound());
  // Handlers are looked up on the root's class, not on the class of the component holding the
  // event.
  const TMethodGetter* getter = FRootInfo->FindMethod(handler.Text);
  if (!getter) Fail(handler.Line, "gestionnaire " + Quoted(handler.Text) + " absent de " + FRootInfo->Name());
  AtLine(handler.Line,
         "le gestionnaire " + Quoted(handler.Text) + " ne convient pas à l'événement " + Quoted(name.Text) + " de " +
             info.Name(),
         [&] { setter(component, (*getter)(FRoot)); });
}

TFormToken TFormReader::ExpectComponentName() {
  TFormToken name = FParser.ExpectIdentifier("nom de composant");
  // Identifiers may contain '.' for property paths, but a component name may not.
  if (name.Text.find('.') != std::string::npos) Fail(name.Line, "nom de composant " + Quoted(name.Text) + " incorrect");
  return name;
}

void TFormReader::FinishLoading() {
  // A component leaves the loading state just before its own Loaded, not
  // after: its Loaded may apply what its setters put off while loading, and
  // those setters must then act at once (a switch's handler may fire).
  for (TComponent* component : FCreated) {
    component->SetLoading(false);
    component->Loaded();
  }
  FRoot.SetLoading(false);
  FRoot.Loaded();
}

void TFormReader::Unwind() noexcept {
  // The components stay owned by the root, which the caller frees; clearing
  // the fields keeps the root from pointing at them once they are gone.
  for (const TFieldSetter* field : FBoundFields) {
    try {
      (*field)(FRoot, nullptr);
    } catch (...) {
    }
  }
  // A failing Loaded may have freed components; touch only those still owned.
  for (int i = 0; i < FRoot.ComponentCount(); ++i) {
    TComponent* owned = FRoot.Components(i);
    // Components the root owned before this read are left alone.
    if (std::find(FCreated.begin(), FCreated.end(), owned) != FCreated.end()) owned->SetLoading(false);
  }
  FRoot.SetLoading(false);
}

}  // namespace

void ReadComponent(TComponent& root, std::string_view text, const std::string& sourceName) {
  TFormReader reader(root, text, sourceName);
  reader.Read();
}

}  // namespace rtl
