/*
 * Builds the garage menu's panels and the models they switch between, from the catalogue of cars,
 * drivers and swatches. Each Build function creates objects under a parent, adds the game
 * component that holds the logic, points that component at its labels and buttons, and returns a
 * struct of pointers for the menu. Lists that belong together share one index, so item i has the
 * same place among models, buttons, prices and names. Order matters between builders: the models
 * come before the choosers, the car shop before the upgrade panel, and the coin shop before the
 * special offers.
 */
#include "content/ui/garage_panels.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>

#include "content/hud/hud_widgets.h"
#include "content/kit/mesh_kit.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/primitives.h"
#include "engine/run/runtime.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/storage/key_value_store.h"
#include "engine/ui/button.h"
#include "engine/ui/icon.h"
#include "engine/ui/image.h"
#include "engine/ui/rounded_box.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/theme.h"
#include "engine/ui/ui_kit.h"
#include "game/flow/player_data.h"
#include "game/garage/car_select_button_properties.h"
#include "game/garage/character_chooser.h"
#include "game/garage/color_informer.h"
#include "game/garage/free_reward.h"
#include "game/garage/garage_catalogue.h"
#include "game/garage/special_pack_controller.h"
#include "game/garage/t_body_color_selection.h"
#include "game/garage/t_diamond.h"
#include "game/garage/t_money.h"
#include "game/garage/t_shop.h"
#include "game/garage/upgrade_system.h"
#include "game/garage/vehicle_chooser.h"
#include "game/services/attribution_events.h"
#include "game/services/in_app_purchase.h"
#include "game/services/purchase_grants.h"

namespace content::ui {

namespace {

using engine::AnchorPreset;
using engine::Color;
using engine::SceneObject;
using engine::Vector2;

const engine::Palette& Colors() {
  return engine::Theme::Default().palette;
}
// Mostly transparent, so what lies under a locked item's shade stays visible.
const Color kLocked{0.02f, 0.02f, 0.03f, 0.45f};

// Returns null after logging when no catalogue is loaded. The car, driver and paint builders then
// return with only their root set, while the upgrade and special offer builders carry on with what
// they can show.
const game::GarageCatalogue* Garage(SceneObject& any) {
  const game::GarageCatalogue* garage = game::GarageCatalogueOf(any.scene().runtime());
  if (!garage) engine::Log::Error("garage panels: no garage lists loaded; the panels are empty");
  return garage;
}

// A themed button with a caption (its label child is "Label").
engine::Button& TextButton(SceneObject& parent, std::string name, AnchorPreset preset, Vector2 position, Vector2 size,
                           std::string caption, engine::ButtonStyle style = engine::ButtonStyle::kNormal,
                           std::optional<engine::IconKind> icon = std::nullopt) {
  // The caption scales with the button's height: a 64 high button gets a font size of about 27.
  return engine::MakeButton(parent, std::move(name), {preset, position, size},
                            {.label = std::move(caption), .icon = icon, .style = style, .fontSize = size.y * 0.42f});
}

// A themed card.
engine::RoundedBox& Card(SceneObject& parent, std::string name, AnchorPreset preset, Vector2 position, Vector2 size,
                         engine::PanelStyle style = engine::PanelStyle::kSurface) {
  return engine::MakePanel(parent, std::move(name), {preset, position, size}, style);
}

// A panel root filling its parent, inactive until the menu shows it.
SceneObject& PanelRoot(SceneObject& parent, std::string name) {
  engine::RectTransform& rect = hud::Node(parent, std::move(name), AnchorPreset::kMiddleCenter, {0, 0}, {0, 0});
  rect.Stretch();
  return rect.object();
}

// One choice button with its owned and selected markers and its lock, bound to show item `index`.
engine::Button& ChoiceButton(SceneObject& row, int index, const std::string& caption, Vector2 position,
                             engine::Ref<SceneObject>& lock) {
  engine::Button& button =
      TextButton(row, "Choice" + std::to_string(index), AnchorPreset::kBottomLeft, position, {112, 76}, caption);
  auto& markers = button.object().AddComponent<game::CarSelectButtonProperties>();
  markers.ownPanel = &hud::Panel(button.object(), "Owned", AnchorPreset::kTopRight, {-6, -6}, {16, 16},
                                 Colors().positive, hud::DiscTexture())
                          .object();
  markers.selectedPanel =
      &hud::Panel(button.object(), "Selected", AnchorPreset::kBottomCenter, {0, 4}, {100, 6}, Colors().accent).object();
  // The shade has the button's full size, and the lock icon is its child, so switching the shade
  // off removes both.
  engine::Image& shade = hud::Panel(button.object(), "Lock", AnchorPreset::kMiddleCenter, {0, 0}, {112, 76}, kLocked);
  engine::MakeIcon(shade.object(), "LockIcon", {AnchorPreset::kTopLeft, {6, -6}, {24, 24}}, engine::IconKind::kLock);
  // The same object goes to the caller and to the button's markers. The chooser's LockPanels entry
  // and the marker's lockPanel therefore switch one and the same shade.
  lock = &shade.object();
  markers.lockPanel = lock;
  return button;
}

// Keeps the chooser's caption and price colour current: the shown item's name, and its price green
// while the wallet can pay it, red while it cannot.
class ChooserCaption : public engine::Component {
 public:
  engine::Ref<game::Chooser> chooser;
  engine::Ref<engine::Text> name;
  engine::Ref<engine::Text> price;
  std::vector<std::string> names;

  void OnFrame() override {
    game::Chooser* c = chooser.get();
    // An ID outside the name list leaves the texts as they are. With 5 names only 0 to 4 pass,
    // which also keeps the index below in range.
    if (!c || c->ID < 0 || c->ID >= static_cast<int>(names.size())) return;
    if (engine::Text* t = name.get()) t->text = names[static_cast<size_t>(c->ID)];
    // Only the colour is set here; the price's text belongs to the chooser. Every state other than
    // kLocked gets the positive colour, so an owned item is shown in it too.
    if (engine::Text* t = price.get())
      t->color = c->State(c->ID) == game::ChoiceState::kLocked ? Colors().danger : Colors().positive;
  }
};

// Opens the menu's coin shop whenever it is shown (the colour window's "cannot pay" panel).
class OpenOnEnable : public engine::Component {
 public:
  std::function<void()> open;
  // Works as a one-shot trigger. The object switches itself off again after the call, because a
  // later SetActive(true) on an object that was still active would not be a change and would not
  // open the shop again.
  void OnEnable() override {
    if (open) open();
    object().SetActive(false);
  }
};

// The two choosers name the same action differently, so the call is picked at compile time. An
// ordinary if would not compile, since both branches would have to exist for each type. Any type
// other than VehicleChooser takes the character branch.
template <typename C>
void ShowItem(C& chooser, int index) {
  if constexpr (std::is_same_v<C, game::VehicleChooser>)
    chooser.chooseActiveCar(index);
  else
    chooser.chooseActiveCharacter(index);
}

// Passes no index: the purchase is for whatever item the chooser currently has, so a choice button
// must have selected it beforehand.
template <typename C>
void BuyShown(C& chooser) {
  if constexpr (std::is_same_v<C, game::VehicleChooser>)
    chooser.BuyCar();
  else
    chooser.BuyCharacter();
}

// Shows the free-gift button only while a rewarded advert is ready.
class FreeGiftButton : public engine::Component {
 public:
  engine::Ref<game::FreeReward> reward;
  engine::Ref<SceneObject> face;

  void OnFrame() override {
    game::FreeReward* r = reward.get();
    SceneObject* f = face.get();
    // Availability is polled each frame, but SetActive is called only when the state differs. The
    // component has to live on another object than the face it hides, or it would switch itself
    // off with it.
    if (r && f && f->activeSelf() != r->IsAvailable()) f->SetActive(r->IsAvailable());
  }
};

// The shared part of the two choosers' panels: a row of item buttons, the name, the price and buy area.
template <typename C>
C& ChooserPanel(SceneObject& root, const std::vector<std::string>& names, const std::vector<int>& prices,
                const GarageHooks& hooks) {
  // Item i gets the same index in names, prices, choseButtons and LockPanels, so the two input
  // lists must have equal length and the same order. The caller adds the models to the chooser
  // afterwards, again in that order.
  C& chooser = root.AddComponent<C>();
  chooser.shopComponents.Values = prices;
  chooser.openCoinShop = hooks.openCoinShop;
  engine::RectTransform& row = hud::Node(root, "Row", AnchorPreset::kBottomCenter, {0, 30}, {1880, 90});
  // Buttons stand 122 apart until the row is full, then move closer. Ten items keep 122 and start
  // at 330; sixteen get 116.25 and start at 10. The lower bound of 1 avoids a division by zero for
  // an empty list.
  const float step = std::min(122.0f, 1860.0f / static_cast<float>(std::max<size_t>(1, names.size())));
  const float left = (1880 - step * static_cast<float>(names.size())) * 0.5f;
  for (size_t i = 0; i < names.size(); ++i) {
    engine::Ref<SceneObject> lock;
    engine::Button& button = ChoiceButton(row.object(), static_cast<int>(i), std::to_string(i + 1),
                                          {left + step * static_cast<float>(i), 6}, lock);
    chooser.choseButtons.push_back(&button);
    chooser.shopComponents.LockPanels.push_back(lock);
    // Copied so that each handler keeps its own number; a reference to the loop variable would not
    // outlive the loop.
    const int index = static_cast<int>(i);
    button.onClick.Subscribe(&chooser, [c = &chooser, index] { ShowItem(*c, index); });
  }
  // Left empty on purpose: ChooserCaption writes the name of the shown item every frame.
  engine::Text& name = hud::Label(root, "Name", AnchorPreset::kTopCenter, {0, -130}, {900, 70}, "", 56);
  engine::RoundedBox& area = Card(root, "PriceArea", AnchorPreset::kBottomRight, {-40, 150}, {420, 150});
  engine::Text& price = hud::Label(area.object(), "Price", AnchorPreset::kTopCenter, {0, -10}, {400, 60}, "", 48);
  engine::Button& buy = TextButton(area.object(), "Buy", AnchorPreset::kBottomCenter, {0, 12}, {300, 64}, "BUY",
                                   engine::ButtonStyle::kPrimary);
  buy.onClick.Subscribe(&chooser, [c = &chooser] { BuyShown(*c); });
  // The chooser gets the whole price area as well as the text, so it can switch the price and the
  // buy button, which is a child of the area, together.
  chooser.shopComponents.priceArea = &area.object();
  chooser.shopComponents.priceText = &price;
  auto& caption = root.AddComponent<ChooserCaption>();
  caption.chooser = &chooser;
  caption.name = &name;
  caption.price = &price;
  // Stored as a copy, because the list passed in is a local of the calling builder and is gone
  // once the panel is built.
  caption.names = names;
  return chooser;
}

// Comes without a handler. Each builder returns the button in its struct, and those whose
// component has something to do on leaving also subscribe that component to it.
engine::Button* BackButton(SceneObject& root) {
  return &TextButton(root, "Back", AnchorPreset::kTopLeft, {30, -110}, {200, 64}, "BACK", engine::ButtonStyle::kNormal,
                     engine::IconKind::kBack);
}

// A kinematic display copy of a template: it neither falls nor rolls on the turntable.
SceneObject* DisplayModel(SceneObject& turntable, const std::string& templateName, float spacing, int index) {
  engine::Runtime& rt = turntable.scene().runtime();
  // Asks before fetching, so an unknown name gives null here. The caller must handle null, which
  // also covers a failed instantiation.
  if (!rt.templates().Has(templateName)) return nullptr;
  SceneObject* model = turntable.scene().Instantiate(rt.templates().Get(templateName), &turntable.transform());
  if (!model) return nullptr;
  // Spacing and index allow a row of models. BuildGarageModels passes 0 for both, which puts every
  // car on the same spot and relies on only one being active.
  model->transform().SetLocalPosition({spacing * static_cast<float>(index), 0, 0});
  if (auto* body = model->GetComponent<engine::RigidBody>()) body->isKinematic = true;
  return model;
}

}  // namespace

// Builds the coin and diamond counters and the free-gift button in one bar. The wallet components
// sit on the bar's root and are returned, so the menu can refresh the numbers after a purchase.
WalletLabels BuildWalletLabels(SceneObject& parent) {
  WalletLabels out;
  engine::RectTransform& bar = hud::Node(parent, "Wallets", AnchorPreset::kTopRight, {-20, -20}, {620, 70});
  SceneObject& root = bar.object();
  const engine::Palette& palette = engine::Theme::Default().palette;
  engine::MakeIcon(root, "CoinIcon", {AnchorPreset::kMiddleLeft, {0, 0}, {52, 52}}, engine::IconKind::kCoin,
                   palette.coin);
  engine::Text& coins = hud::Label(root, "Coins", AnchorPreset::kMiddleLeft, {60, 0}, {190, 60}, "0", 40,
                                   engine::TextAnchor::kMiddleLeft);
  engine::MakeIcon(root, "DiamondIcon", {AnchorPreset::kMiddleLeft, {270, 0}, {52, 52}}, engine::IconKind::kDiamond,
                   palette.diamond);
  engine::Text& diamonds = hud::Label(root, "Diamonds", AnchorPreset::kMiddleLeft, {325, 0}, {150, 60}, "0", 40,
                                      engine::TextAnchor::kMiddleLeft);
  auto& money = root.AddComponent<game::T_Money>();
  money.totalMoneyTexts.push_back(&coins);
  // Called after the label is attached, so this first update already has a text to replace the "0"
  // in. The diamonds follow the same order.
  money.UpdateDisplay();
  auto& gems = root.AddComponent<game::T_Diamond>();
  gems.totalDiamondTexts = &diamonds;
  gems.UpdateDisplay();
  auto& gift = root.AddComponent<game::FreeReward>();
  // The caption is fixed text, while the handler leaves the amount to FreeReward. A change of the
  // reward has to be made in both places.
  engine::Button& free = TextButton(root, "FreeCoins", AnchorPreset::kMiddleRight, {0, 0}, {150, 56}, "+2000",
                                    engine::ButtonStyle::kPrimary);
  free.onClick.Subscribe(&gift, [g = &gift] { g->Reward(); });
  // Sits on the bar's root and not on the button, so it keeps polling while the button is hidden
  // and can bring it back.
  auto& shown = root.AddComponent<FreeGiftButton>();
  shown.reward = &gift;
  shown.face = &free.object();
  out.root = &root;
  out.coins = &money;
  out.diamonds = &gems;
  out.freeCoins = &free;
  return out;
}

// Creates every model up front and leaves one car and one driver active. The returned lists follow
// the catalogue's order, which the choosers count on when they show a model by index.
GarageModels BuildGarageModels(SceneObject& turntable) {
  GarageModels out;
  const game::GarageCatalogue* garage = Garage(turntable);
  if (!garage) return out;
  // The stored choice shows from the start, before the car shop has ever opened.
  const engine::KeyValueStore& store = turntable.scene().runtime().store();
  // An empty catalogue skips the lookup, which would otherwise be asked for an index among zero
  // cars.
  int shown =
      garage->cars.empty() ? 0 : game::ReadIndex(store, game::keys::kCarId, static_cast<int>(garage->cars.size()));
  // A stored choice counts only if the car is owned. If car 3 is stored but not owned, car 0 is
  // shown instead.
  if (!game::IsOwned(store, game::CarIdKey(shown))) shown = 0;
  for (size_t i = 0; i < garage->cars.size(); ++i) {
    SceneObject* model = DisplayModel(turntable, garage->cars[i].car, 0, 0);
    if (!model) {
      engine::Log::Error("garage panels: no car template {0} for garage car {1}", garage->cars[i].car, i);
      // An empty object takes the missing car's place. Skipping the entry would move every later
      // car down by one, and the choosers would show the wrong model for a button.
      model = &turntable.scene().CreateObject("Missing" + std::to_string(i), &turntable.transform());
    }
    model->SetActive(static_cast<int>(i) == shown);
    out.cars.push_back(model);
  }
  // The drivers stand on the floor beside the turntable, not on it: riding it, they would sweep
  // in front of the car every half turn.
  auto torso = engine::MakeBox({0.5f, 1.1f, 0.3f});
  // Both meshes are made once, outside the loop, and reused by every driver; only the suit and
  // skin materials differ.
  auto head = engine::MakeSphere(0.17f, 16, 12);
  for (size_t i = 0; i < garage->characters.size(); ++i) {
    const game::GarageCharacter& c = garage->characters[i];
    // Created under the turntable's parent, which keeps the figure out of the turntable's
    // rotation.
    SceneObject& figure = turntable.scene().CreateObject("Driver " + c.name, turntable.transform().parent());
    figure.transform().SetPosition({3.9f, 0, 0.8f});
    kit::Visual(figure, "Body", torso, kit::Lit(c.suit, "Suit"), {0, 0.6f, 0});
    kit::Visual(figure, "Head", head, kit::Lit(c.skin, "Skin"), {0, 1.38f, 0});
    // All drivers share one position, so only the first may be active at the start.
    figure.SetActive(i == 0);
    out.characters.push_back(&figure);
  }
  return out;
}

// The models must come from BuildGarageModels with the same catalogue, because names, prices and
// vehicles are matched by index alone. Without a catalogue the result holds just the root, so the
// caller has to check the other pointers before using them.
CarShopPanel BuildCarShopPanel(SceneObject& parent, const GarageModels& models, const GarageHooks& hooks) {
  CarShopPanel out;
  SceneObject& root = PanelRoot(parent, "CarShop");
  out.root = &root;
  const game::GarageCatalogue* garage = Garage(parent);
  if (!garage) return out;
  std::vector<std::string> names;
  std::vector<int> prices;
  for (const game::GarageCar& car : garage->cars) {
    names.push_back(car.car);
    prices.push_back(car.price);
  }
  auto& chooser = ChooserPanel<game::VehicleChooser>(root, names, prices, hooks);
  for (SceneObject* model : models.cars) chooser.vehicles.push_back(model);
  // Neither of these two buttons gets a handler here. They are returned for the menu to connect,
  // and their objects also go into carCustomizeButtons, which gives the chooser control over them.
  out.customise = &TextButton(root, "Customise", AnchorPreset::kBottomLeft, {40, 150}, {260, 64}, "PAINT");
  out.upgrade = &TextButton(root, "Upgrade", AnchorPreset::kBottomLeft, {320, 150}, {260, 64}, "UPGRADE");
  chooser.carCustomizeButtons.push_back(&out.customise->object());
  chooser.carCustomizeButtons.push_back(&out.upgrade->object());
  out.back = BackButton(root);
  // This is the chooser's own method, not the helper of the same name above. It runs in addition
  // to whatever the menu subscribes to the returned button.
  out.back->onClick.Subscribe(&chooser, [c = &chooser] { c->BackButton(); });
  out.chooser = &chooser;
  return out;
}

// Follows the car shop's pattern with the driver chooser. The difference is the separate select
// button: the choice buttons call chooseActiveCharacter, while SelectCharacter runs only from this
// one.
CharacterPanel BuildCharacterPanel(SceneObject& parent, const GarageModels& models, const GarageHooks& hooks) {
  CharacterPanel out;
  SceneObject& root = PanelRoot(parent, "Characters");
  out.root = &root;
  const game::GarageCatalogue* garage = Garage(parent);
  if (!garage) return out;
  std::vector<std::string> names;
  std::vector<int> prices;
  for (const game::GarageCharacter& c : garage->characters) {
    names.push_back(c.name);
    prices.push_back(c.price);
  }
  auto& chooser = ChooserPanel<game::CharacterChooser>(root, names, prices, hooks);
  for (SceneObject* model : models.characters) chooser.Characters.push_back(model);
  engine::Button& select = TextButton(root, "Select", AnchorPreset::kBottomLeft, {40, 150}, {260, 64}, "SELECT",
                                      engine::ButtonStyle::kPrimary);
  select.onClick.Subscribe(&chooser, [c = &chooser] { c->SelectCharacter(); });
  out.back = BackButton(root);
  out.back->onClick.Subscribe(&chooser, [c = &chooser] { c->BackButton(); });
  out.chooser = &chooser;
  return out;
}

CustomisePanel BuildCustomisePanel(SceneObject& parent, const GarageHooks& hooks) {
  CustomisePanel out;
  SceneObject& root = PanelRoot(parent, "Customise");
  out.root = &root;
  const game::GarageCatalogue* garage = Garage(parent);
  if (!garage) return out;
  // Receives every swatch in Colors, in catalogue order, and later the shop window that sells the
  // ones not owned. The swatch handlers call it with the swatch object itself.
  auto& panel = root.AddComponent<game::T_BodyColorSelection>();
  engine::RectTransform& row = hud::Node(root, "Swatches", AnchorPreset::kBottomCenter, {0, 30}, {1800, 100});
  const float step = 96;
  // Centres the row with a fixed step of 96. Ten swatches take 960 and start at 420; the 1800 wide
  // row has space for 18.
  const float left = (1800 - step * static_cast<float>(garage->swatches.size())) * 0.5f;
  for (size_t i = 0; i < garage->swatches.size(); ++i) {
    const game::GarageSwatch& s = garage->swatches[i];
    engine::Image& face = hud::Panel(row.object(), "Swatch" + std::to_string(i), AnchorPreset::kBottomLeft,
                                     {left + step * static_cast<float>(i), 10}, {84, 84}, s.color, nullptr, true);
    auto& info = face.object().AddComponent<game::ColorInformer>();
    info.baseColor = s.color;
    // The id is the swatch's index in the catalogue, so reordering the catalogue changes which
    // colour an id stands for.
    info.id = static_cast<int>(i);
    info.Price = s.price;
    // The frame and the not-owned marker are told apart by child index, so nothing may be created
    // under the swatch before or between them.
    hud::Panel(face.object(), "Frame", AnchorPreset::kBottomCenter, {0, 0}, {84, 6}, Colors().text);  // child 0
    engine::Image& lock = hud::Panel(face.object(), "NotOwned", AnchorPreset::kMiddleCenter, {0, 0}, {84, 84},
                                     kLocked);  // child 1: the not-owned marker
    // A child of the marker, so the price disappears with it once the colour is owned.
    hud::Label(lock.object(), "Price", AnchorPreset::kMiddleCenter, {0, 0}, {84, 40}, std::to_string(s.price), 22);
    // Added to the coloured image itself, which makes the whole swatch clickable without a
    // separate button object.
    auto& button = face.object().AddComponent<engine::Button>();
    SceneObject* swatch = &face.object();
    button.onClick.Subscribe(&panel, [p = &panel, swatch] { p->SelectColor(*swatch); });
    panel.Colors.push_back(swatch);
  }

  // The purchase window of a colour not owned.
  engine::RoundedBox& window = Card(root, "BuyWindow", AnchorPreset::kMiddleRight, {-60, 40}, {460, 320});
  hud::Label(window.object(), "Title", AnchorPreset::kTopCenter, {0, -16}, {440, 50}, "New paint", 40);
  engine::Text& price = hud::Label(window.object(), "Price", AnchorPreset::kTopCenter, {0, -76}, {440, 56}, "", 48);
  // The shop component lives on the window that it also lists in shopWindow, so it is inactive
  // whenever the window is closed.
  auto& shop = window.object().AddComponent<game::T_Shop>();
  engine::Button& buy = TextButton(window.object(), "Buy", AnchorPreset::kBottomLeft, {20, 96}, {200, 64}, "BUY",
                                   engine::ButtonStyle::kPrimary);
  engine::Button& advert =
      TextButton(window.object(), "Advert", AnchorPreset::kBottomRight, {-20, 96}, {200, 64}, "FREE (AD)");
  engine::Button& close =
      TextButton(window.object(), "Close", AnchorPreset::kBottomCenter, {0, 16}, {200, 60}, "CLOSE");
  buy.onClick.Subscribe(&shop, [s = &shop] { s->BuyItem(); });
  advert.onClick.Subscribe(&shop, [s = &shop] { s->BuyItemWithAds(); });
  // Closing goes to the colour panel rather than to the shop, and calls the same UnSelect as the
  // back button. Both ways out therefore end the pending choice alike.
  close.onClick.Subscribe(&panel, [p = &panel] { p->UnSelect(); });
  shop.priceText = &price;
  shop.shopWindow.push_back(&window.object());
  shop.adsButton = &advert.object();
  if (hooks.openCoinShop) {
    // The coin shop is the menu's: a stand-in object whose showing opens it.
    SceneObject& opener = root.scene().CreateObject("OpenCoinShop", &root.transform());
    // Switched off before the component is added. On an active object OnEnable could run at once,
    // before the hook is set, or open the coin shop while the garage is still being built.
    opener.SetActive(false);
    shop.IAPpanel = &opener;
    opener.AddComponent<OpenOnEnable>().open = hooks.openCoinShop;
  }
  // Hidden only after its contents are built and wired; the references taken above stay valid
  // while it is inactive.
  window.object().SetActive(false);
  panel.tShop = &shop;
  out.back = BackButton(root);
  out.back->onClick.Subscribe(&panel, [p = &panel] { p->UnSelect(); });
  out.colours = &panel;
  return out;
}

// Shows four read-only bars for a car. The bars are built even without a catalogue; the value
// lists then stay empty.
UpgradePanel BuildUpgradePanel(SceneObject& parent) {
  UpgradePanel out;
  SceneObject& root = PanelRoot(parent, "Upgrade");
  out.root = &root;
  const game::GarageCatalogue* garage = Garage(parent);
  auto& upgrades = root.AddComponent<game::UpgradeSystem>();
  engine::RoundedBox& card = Card(root, "Bars", AnchorPreset::kMiddleLeft, {40, 0}, {560, 360});
  const char* captions[] = {"TOP SPEED", "POWER", "BRAKE", "DRIFT"};
  // Pointers to the component's own references, in the order of the captions, so the loop can
  // assign each slider to its field. The two arrays must be changed together.
  engine::Ref<engine::Slider>* bars[] = {&upgrades.TopSpeed, &upgrades.Power, &upgrades.Brake, &upgrades.Drift};
  for (int k = 0; k < 4; ++k) {
    const float y = -40.0f - 80.0f * static_cast<float>(k);
    hud::Label(card.object(), captions[k], AnchorPreset::kTopLeft, {24, y}, {200, 40}, captions[k], 28,
               engine::TextAnchor::kMiddleLeft);
    engine::Image& track = hud::Panel(card.object(), std::string(captions[k]) + " bar", AnchorPreset::kTopLeft,
                                      {220, y}, {310, 24}, {0.03f, 0.03f, 0.05f, 0.9f});
    engine::Image& fill =
        hud::Panel(track.object(), "Fill", AnchorPreset::kMiddleLeft, {0, 0}, {0, 24}, Colors().accent);
    auto& slider = track.object().AddComponent<engine::Slider>();
    // The sliders serve as gauges, so the player cannot drag them.
    slider.interactable = false;
    slider.SetMaxValue(100);
    // The fill starts with no width; the slider sizes it through this reference, on a scale that
    // ends at 100.
    slider.fillRect = fill.object().GetComponent<engine::RectTransform>();
    *bars[k] = &slider;
  }
  if (garage)
    for (const game::GarageCar& car : garage->cars) {
      // Each car adds one entry to all four lists, so a car's index in the shop finds its values
      // in every one of them.
      upgrades.values.TopSpeed.push_back(car.topSpeed);
      upgrades.values.Power.push_back(car.power);
      upgrades.values.Brake.push_back(car.brake);
      upgrades.values.Drift.push_back(car.drift);
    }
  // Looks up the chooser that BuildCarShopPanel adds, so that panel has to be built first. The
  // true argument matters as well, since the shop panel may be hidden at this moment.
  upgrades.vehicleChooser = root.scene().runtime().FindFirst<game::VehicleChooser>(true);
  out.back = BackButton(root);
  out.upgrades = &upgrades;
  return out;
}

// Lays out the coin packs, the advert removal and the restore button, and points all of them at
// one InAppPurchase component. The special offers look up that same component later.
CoinShopPanel BuildCoinShopPanel(SceneObject& parent) {
  CoinShopPanel out;
  SceneObject& root = PanelRoot(parent, "CoinShop");
  out.root = &root;
  Card(root, "Card", AnchorPreset::kMiddleCenter, {0, 0}, {1160, 640}).raycastTarget = true;
  hud::Label(root, "Title", AnchorPreset::kMiddleCenter, {0, 260}, {1100, 70}, "COIN SHOP", 56);
  // Created only when the runtime has none yet, so building the panel again does not add a second
  // one.
  if (!root.scene().runtime().FindFirst<game::AttributionEvents>(true))
    root.scene().CreateObject("AttributionEvents").AddComponent<game::AttributionEvents>();
  // The purchases live beside the panel, not on it: they start the store and fill the prices (of the
  // special offers too) before the panel is ever shown, and a purchase the store answers after the
  // panel closed still finds them.
  auto& purchases = root.scene().CreateObject("InAppPurchase", &parent.transform()).AddComponent<game::InAppPurchase>();
  // Each amount serves as the pack's object name, its caption and the argument of buyMoney. The
  // labels array below must keep the same order, or a price would appear on the wrong pack.
  const int amounts[] = {10000, 40000, 200000, 500000};
  engine::Ref<engine::Text>* labels[] = {&purchases.money10k, &purchases.money40k, &purchases.money200k,
                                         &purchases.money500k};
  for (int i = 0; i < 4; ++i) {
    // Gives -405, -135, 135 and 405: four cards of 240 with gaps of 30, centred in the 1160 wide
    // card.
    const float x = -405.0f + 270.0f * static_cast<float>(i);
    engine::RoundedBox& pack = Card(root, "Pack" + std::to_string(amounts[i]), AnchorPreset::kMiddleCenter, {x, 40},
                                    {240, 300}, engine::PanelStyle::kInset);
    engine::MakeIcon(pack.object(), "Coin", {AnchorPreset::kTopCenter, {0, -24}, {80, 80}}, engine::IconKind::kCoin,
                     engine::Theme::Default().palette.coin);
    hud::Label(pack.object(), "Amount", AnchorPreset::kTopCenter, {0, -120}, {230, 50},
               engine::FormatGrouped(amounts[i]), 38);
    // The dots hold the place until the purchases component writes the price. It gets the text
    // through the button's child named "Label", so that name must stay as the button builder sets
    // it.
    engine::Button& buy = TextButton(pack.object(), "Buy", AnchorPreset::kBottomCenter, {0, 16}, {200, 64}, "...",
                                     engine::ButtonStyle::kPrimary);
    *labels[i] = buy.object().transform().Find("Label")->object().GetComponent<engine::Text>();
    const int amount = amounts[i];
    buy.onClick.Subscribe(&purchases, [p = &purchases, amount] { p->buyMoney(amount); });
  }
  engine::Button& noAds = TextButton(root, "NoAds", AnchorPreset::kMiddleCenter, {-200, -200}, {360, 70}, "...");
  hud::Label(root, "NoAdsCaption", AnchorPreset::kMiddleCenter, {-200, -150}, {360, 36}, "NO ADVERTS", 28);
  purchases.NoAds = noAds.object().transform().Find("Label")->object().GetComponent<engine::Text>();
  noAds.onClick.Subscribe(&purchases, [p = &purchases] { p->noAds(); });
  engine::Button& restore =
      TextButton(root, "Restore", AnchorPreset::kMiddleCenter, {200, -200}, {360, 70}, "RESTORE PURCHASES");
  restore.onClick.Subscribe(&purchases, [p = &purchases] { p->RestorePurchases(); });
  // Builds a message panel that starts hidden and is handed to the purchases component. Both
  // messages share the centre of the shop, and being created after the packs they draw over them.
  auto result = [&](const char* name, const char* text, const Color& color) {
    engine::Image& p = hud::Panel(root, name, AnchorPreset::kMiddleCenter, {0, 0}, {600, 160}, color, nullptr, true);
    hud::Label(p.object(), "Text", AnchorPreset::kMiddleCenter, {0, 0}, {580, 120}, text, 48);
    p.object().SetActive(false);
    return &p.object();
  };
  purchases.successPanel = result("Success", "Thank you!", {0.15f, 0.55f, 0.25f, 0.97f});
  purchases.failPanel = result("Fail", "Purchase failed", {0.6f, 0.15f, 0.12f, 0.97f});
  out.back = BackButton(root);
  out.purchases = &purchases;
  return out;
}

SpecialOffersPanel BuildSpecialOffersPanel(SceneObject& parent) {
  SpecialOffersPanel out;
  SceneObject& root = PanelRoot(parent, "SpecialOffers");
  out.root = &root;
  const game::GarageCatalogue* garage = Garage(parent);
  auto& offers = root.AddComponent<game::SpecialPackController>();
  // The controller holds the panel's own root, so it can close the whole panel as well as single
  // cards.
  offers.Panel = &root;
  game::InAppPurchase* purchases = root.scene().runtime().FindFirst<game::InAppPurchase>(true);
  const char* packs[] = {"LuxuryPack", "RetroPack", "SportPack"};
  const char* titles[] = {"LUXURY PACK", "RETRO PACK", "SPORT PACK"};
  // The index i ties together the product name, the title, the price field and the argument of
  // CarPack, so the three packs must keep one order in all four places.
  for (int i = 0; i < 3; ++i) {
    engine::RoundedBox& card = Card(root, packs[i], AnchorPreset::kMiddleCenter, {0, 0}, {820, 520});
    card.raycastTarget = true;
    hud::Label(card.object(), "Title", AnchorPreset::kTopCenter, {0, -30}, {780, 70}, titles[i], 56);
    std::string cars;
    // The list of cars is read from the grant table that a purchase uses, so the card names what
    // the pack gives without a second list to maintain.
    for (int car : game::GrantOnPurchase(packs[i], 0).cars) {
      // Falls back to the plain number when there is no catalogue or the index lies past its end:
      // with 10 cars, index 12 is shown as "12".
      const std::string name = garage && car < static_cast<int>(garage->cars.size())
                                   ? garage->cars[static_cast<size_t>(car)].car
                                   : std::to_string(car);
      // The separator goes before every name except the first, so two cars read "A  +  B".
      cars += (cars.empty() ? "" : "  +  ") + name;
    }
    hud::Label(card.object(), "Cars", AnchorPreset::kTopCenter, {0, -140}, {780, 60}, cars, 44);
    hud::Label(card.object(), "Coins", AnchorPreset::kTopCenter, {0, -220}, {780, 50},
               "+ " + engine::FormatGrouped(game::kCarPackCoins) + " coins", 36);
    engine::Button& buy = TextButton(card.object(), "Buy", AnchorPreset::kBottomCenter, {0, 40}, {320, 80}, "...",
                                     engine::ButtonStyle::kPrimary);
    engine::Text* price = buy.object().transform().Find("Label")->object().GetComponent<engine::Text>();
    if (purchases) {
      // A reference to the matching field of the purchases component, so the assignment below
      // changes that field and not a local copy.
      engine::Ref<engine::Text>& slot = i == 0   ? purchases->LuxuryPackPriceText
                                        : i == 1 ? purchases->RetroPacksPriceText
                                                 : purchases->SportPackPriceText;
      slot = price;
      buy.onClick.Subscribe(purchases, [p = purchases, i] { p->CarPack(i); });
    } else {
      engine::Log::Warning("garage panels: the special offers need the coin shop built first to sell anything");
    }
    // All cards lie on the same spot and start hidden. The controller gets them in pack order and
    // decides which one to show.
    offers.SpecialPacks.push_back(&card.object());
    card.object().SetActive(false);
  }
  out.back = BackButton(root);
  out.back->onClick.Subscribe(&offers, [o = &offers] { o->SpecialPacksBackBUtton(); });
  out.offers = &offers;
  return out;
}

}  // namespace content::ui
