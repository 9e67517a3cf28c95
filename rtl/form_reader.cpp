#include "rtl/form_reader.h"

#include <algorithm>
#include <vector>

#include "rtl/class_registry.h"
#include "rtl/exception.h"
#include "rtl/form_lexer.h"

namespace rtl {

namespace {

std::string Quoted(const std::string& name) { return "« " + name + " »"; }

class TFormReader {
public:
  TFormReader(TComponent& root, std::string_view text, const std::string& sourceName)
      : FRoot(root), FLexer(text, sourceName) {}

  void Read();

private:
  void ReadRoot();
  void ReadBody(TComponent& component, const TClassInfo& info);
  void ReadChild(TComponent& enclosing);
  void ReadProperty(TComponent& component, const TClassInfo& info);
  void BindEvent(TComponent& component, const TClassInfo& info, const TEventSetter& setter, const TFormToken& name);
  TValue ReadValue();
  TValue ReadString();
  TValue ReadSet();

  TFormToken ExpectIdentifier(const std::string& what);
  TFormToken ExpectComponentName();
  void ExpectSymbol(char symbol);
  void ExpectKeyword(const char* keyword);
  [[noreturn]] void Fail(int line, const std::string& detail) const {
    ThrowReadError(FLexer.SourceName(), line, detail);
  }
  // Runs one call into a component, turning its errors into read errors at
  // the given line.
  template <class F>
  void AtLine(int line, const std::string& context, F&& call);

  void FinishLoading();
  void Unwind() noexcept;

  TComponent& FRoot;
  const TClassInfo* FRootInfo = nullptr;
  TFormLexer FLexer;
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
  ExpectKeyword("object");
  TFormToken name = ExpectComponentName();
  ExpectSymbol(':');
  TFormToken className = ExpectIdentifier("nom de classe");
  FRootInfo = FRoot.ClassInfo();
  if (!FRootInfo || className.Text != FRootInfo->Name()) {
    if (!FindClass(className.Text)) Fail(className.Line, "classe " + Quoted(className.Text) + " inconnue");
    Fail(className.Line, "l'objet racine est de classe " + FRoot.ClassName() + ", pas " + Quoted(className.Text));
  }
  FRoot.SetLoading(true);
  AtLine(name.Line, "nom " + Quoted(name.Text), [&] { FRoot.SetName(name.Text); });
  ReadBody(FRoot, *FRootInfo);
  const TFormToken& after = FLexer.Peek();
  if (after.Kind != TFormToken::TKind::End) Fail(after.Line, after.Describe() + " après le dernier « end »");
}

void TFormReader::ReadBody(TComponent& component, const TClassInfo& info) {
  for (;;) {
    const TFormToken& token = FLexer.Peek();
    if (token.IsKeyword("end")) {
      FLexer.Take();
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
  FLexer.Take();
  TFormToken name = ExpectComponentName();
  ExpectSymbol(':');
  TFormToken className = ExpectIdentifier("nom de classe");
  const TClassInfo* info = FindClass(className.Text);
  if (!info) Fail(className.Line, "classe " + Quoted(className.Text) + " inconnue");
  if (!info->IsCreatable()) Fail(className.Line, "la classe " + Quoted(className.Text) + " ne peut pas être créée");
  if (FRoot.FindComponent(name.Text))
    Fail(name.Line, "un composant nommé " + Quoted(name.Text) + " existe déjà");
  const TFieldSetter* field = FRootInfo->FindField(name.Text);
  if (!field) Fail(name.Line, "champ " + Quoted(name.Text) + " absent de " + FRootInfo->Name());

  TComponent* component = nullptr;
  AtLine(className.Line, "création de " + Quoted(name.Text), [&] { component = info->CreateInstance(&FRoot); });
  FCreated.push_back(component);
  component->SetLoading(true);
  AtLine(name.Line, "nom " + Quoted(name.Text), [&] {
    component->SetName(name.Text);
    component->SetParentComponent(&enclosing);
  });
  AtLine(name.Line, "champ " + Quoted(name.Text), [&] { (*field)(FRoot, component); });
  FBoundFields.push_back(field);
  ReadBody(*component, *info);
}

void TFormReader::ReadProperty(TComponent& component, const TClassInfo& info) {
  TFormToken name = FLexer.Take();
  ExpectSymbol('=');
  if (const TEventSetter* event = info.FindEvent(name.Text)) {
    BindEvent(component, info, *event, name);
    return;
  }
  const TPropertySetter* setter = info.FindProperty(name.Text);
  if (!setter) Fail(name.Line, "la propriété " + Quoted(name.Text) + " n'existe pas pour " + info.Name());
  TValue value = ReadValue();
  AtLine(name.Line, "valeur incorrecte pour la propriété " + Quoted(name.Text) + " de " + info.Name(),
         [&] { (*setter)(component, value); });
}

void TFormReader::BindEvent(TComponent& component, const TClassInfo& info, const TEventSetter& setter,
                            const TFormToken& name) {
  TFormToken handler = FLexer.Take();
  if (handler.Kind != TFormToken::TKind::Identifier)
    Fail(handler.Line, "l'événement " + Quoted(name.Text) + " de " + info.Name() + " attend un nom de gestionnaire, " +
                           handler.DescribeFound());
  const TMethodGetter* getter = FRootInfo->FindMethod(handler.Text);
  if (!getter) Fail(handler.Line, "gestionnaire " + Quoted(handler.Text) + " absent de " + FRootInfo->Name());
  AtLine(handler.Line,
         "le gestionnaire " + Quoted(handler.Text) + " ne convient pas à l'événement " + Quoted(name.Text) + " de " +
             info.Name(),
         [&] { setter(component, (*getter)(FRoot)); });
}

TValue TFormReader::ReadValue() {
  const TFormToken& token = FLexer.Peek();
  TValue value;
  value.Line = token.Line;
  switch (token.Kind) {
    case TFormToken::TKind::Integer:
      value.Kind = TValue::TKind::Integer;
      value.Integer = FLexer.Take().Integer;
      return value;
    case TFormToken::TKind::Float:
      value.Kind = TValue::TKind::Float;
      value.Float = FLexer.Take().Float;
      return value;
    case TFormToken::TKind::Identifier:
      if (token.IsKeyword("object") || token.IsKeyword("end")) break;
      value.Kind = TValue::TKind::Identifier;
      value.Text = FLexer.Take().Text;
      return value;
    case TFormToken::TKind::String:
      return ReadString();
    case TFormToken::TKind::Symbol:
      if (token.IsSymbol('[')) return ReadSet();
      break;
    case TFormToken::TKind::End:
      break;
  }
  Fail(token.Line, "valeur attendue, " + token.DescribeFound());
}

TValue TFormReader::ReadString() {
  TValue value;
  value.Kind = TValue::TKind::String;
  TFormToken first = FLexer.Take();
  value.Line = first.Line;
  value.Text = std::move(first.Text);
  while (FLexer.Peek().IsSymbol('+')) {
    FLexer.Take();
    TFormToken next = FLexer.Take();
    if (next.Kind != TFormToken::TKind::String)
      Fail(next.Line, "texte attendu après « + », " + next.DescribeFound());
    value.Text += next.Text;
  }
  return value;
}

TValue TFormReader::ReadSet() {
  TValue value;
  value.Kind = TValue::TKind::Set;
  value.Line = FLexer.Take().Line;
  if (FLexer.Peek().IsSymbol(']')) {
    FLexer.Take();
    return value;
  }
  for (;;) {
    value.Items.push_back(ExpectIdentifier("élément d'ensemble").Text);
    TFormToken separator = FLexer.Take();
    if (separator.IsSymbol(']')) return value;
    if (!separator.IsSymbol(','))
      Fail(separator.Line, "« , » ou « ] » attendu, " + separator.DescribeFound());
  }
}

TFormToken TFormReader::ExpectIdentifier(const std::string& what) {
  TFormToken token = FLexer.Take();
  if (token.Kind != TFormToken::TKind::Identifier || token.IsKeyword("object") || token.IsKeyword("end"))
    Fail(token.Line, what + " attendu, " + token.DescribeFound());
  return token;
}

TFormToken TFormReader::ExpectComponentName() {
  TFormToken name = ExpectIdentifier("nom de composant");
  if (name.Text.find('.') != std::string::npos) Fail(name.Line, "nom de composant " + Quoted(name.Text) + " incorrect");
  return name;
}

void TFormReader::ExpectSymbol(char symbol) {
  const TFormToken& token = FLexer.Peek();
  if (!token.IsSymbol(symbol))
    Fail(token.Line, "« " + std::string(1, symbol) + " » attendu, " + token.DescribeFound());
  FLexer.Take();
}

void TFormReader::ExpectKeyword(const char* keyword) {
  const TFormToken& token = FLexer.Peek();
  if (!token.IsKeyword(keyword))
    Fail(token.Line, "« " + std::string(keyword) + " » attendu, " + token.DescribeFound());
  FLexer.Take();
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
