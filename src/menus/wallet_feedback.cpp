/*
 * Answers a purchase the player cannot pay for and leads on to the shop. NotEnoughFunds gives the
 * feedback and opens the GetMore dialog, whose ShopClicked goes through OpenShop to clear the
 * popups and select the shop tab. Scene objects are looked up by path in the active scene, and one
 * that is not found is passed over.
 */
#include "menus/wallet_feedback.h"

#include "menus/main_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

void NotEnoughFunds(App& app, Currency currency) {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Error();
  Scene& scene = app.scenes().active_scene();
  const char* picture = currency == Currency::Coins ? "MainMenuButtons/Money/buy_more_image1"
                                                    : "MainMenuButtons/Money/buy_more_image2";
  if (GameObject* o = scene.Find(picture)) {
    if (auto* animator = o->GetComponent<Animator>()) animator->SetTrigger("PopAndBack");
  }
  // The last sibling is the front one, so with five children the wallet moves to index 4.
  if (GameObject* wallet = scene.Find("MainMenuButtons/Money"); wallet && wallet->parent()) {
    wallet->SetSiblingIndex(wallet->parent()->child_count() - 1);
  }
  // Without a main menu the sound and the shake have still been asked for; only the dialog is left
  // out.
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!menu) return;
  if (GameObject* text = scene.Find("SubMenus/GetMore/Board/Text")) {
    if (auto* t = text->GetComponent<Text>()) {
      t->text = currency == Currency::Coins ? "Not enough coins! Get more in the shop."
                                            : "Not enough gems! Get more in the shop.";
    }
  }
  menu->OpenPopup("GetMore", "Pop", false);
}

void OpenShop() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!menu) return;
  // Closes from the front backwards. A pending agreement ends the whole call, with the tab left as
  // it was.
  while (GameObject* front = menu->FrontPopup()) {
    // The terms must be answered before anything else.
    if (front->name() == "PrivacyPolicyAgree") return;
    menu->ClosePopup(front->name(), false);
  }
  menu->SelectTab("ShopButton", false);
}

void GetMoreScript::ShopClicked() {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Popup();
  OpenShop();
}

void GetMoreScript::CloseClicked() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("GetMore", true);
}

VANTREL_REGISTER_COMPONENT(GetMoreScript, [](auto& t) {
  t.Method("ShopClicked", &GetMoreScript::ShopClicked)
      .Method("CloseClicked", &GetMoreScript::CloseClicked);
});

}  // namespace vantrel
