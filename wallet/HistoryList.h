#pragma once
// The transaction history of the coin detail screen: a list that keeps ten
// row views however long the history grows, moving the view that leaves one
// end to the other and refilling it; the next page is asked for at the end.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/View.h"

namespace qv {

class AppProcess;
class LocalTimeFormat;

inline const Color kIncomingColor{0.2627451f, 0.7294118f, 0.45882353f, 1};
inline const Color kOutgoingColor{0.87058824f, 0.37254903f, 0.37254903f, 1};

class IInfiniteScrollSetup {
  public:
    virtual ~IInfiniteScrollSetup() = default;
    virtual void OnPostSetupItems() = 0;
    virtual void OnUpdateItem(int itemCount, View& obj) = 0;
};

enum class Direction { Vertical = 0, Horizontal = 1 };

// On the list's content view, inside a scroll area.
class InfiniteScroll : public Component {
  public:
    explicit InfiniteScroll(AppProcess& app) : app_(app) {}
    View* itemPrototype = nullptr;  // a child of the content, hidden
    int instantateItemCount = 10;
    Direction direction = Direction::Vertical;
    std::vector<std::function<void(int, View&)>> onUpdateItem;
    std::list<View*> itemList;  // the row views, first = top
    float diffPreFramePosition = 0;
    int currentItemNo = 0;

    float itemScale();
    float anchoredPosition() const;
    float scrollRange() const;  // content length beyond the scroll area's
    void initInfiniteScroll();
    // Every row view goes and the history is emptied; the prototype stays,
    // so the list can be set up again.
    void resetInfiniteScroll();
    void scrollRectCallBack(Vec2 value);

    void onEnable() override;
    void onDisable() override;
    void update(float dt) override;

  private:
    View* scrollArea() const;
    void raise(int item, View& v);
    void place(View& v, int slot);
    AppProcess& app_;
    float _itemScale = -1;
    std::vector<IInfiniteScrollSetup*> setups_;
};

class ItemControllerLimited : public Component, public IInfiniteScrollSetup {
  public:
    explicit ItemControllerLimited(AppProcess& app) : app_(app) {}
    int max = 0;
    int oldMax = 0;
    View* srPanel = nullptr;  // the scroll area

    void onEnable() override;
    void OnPostSetupItems() override;
    void OnUpdateItem(int itemCount, View& obj) override;

  private:
    AppProcess& app_;
    bool connected_ = false;
};

// One history row; copied with its row view.
class Item : public Cloneable<Item> {
  public:
    explicit Item(AppProcess& app) : app_(&app) {}
    void UpdateItem(int count);

  private:
    AppProcess* app_;
};

// "Zanthe" for the point token.
std::string coinDisplayName(const std::string& coin);
// The friend's nickname for an address of the friend table, else the text.
std::string traderName(AppProcess& app, const std::string& trader);
// A history time as the rows and the detail show it.
std::string historyDate(AppProcess& app, double timeStampMicros);

// The "Transfer detail" screen of the selected entry.
class TransferDetail : public Component {
  public:
    explicit TransferDetail(AppProcess& app) : app_(app) {}
    View* coinNameText = nullptr;
    View* typeText = nullptr;
    View* tradertext = nullptr;
    View* amountText = nullptr;
    View* dateText = nullptr;
    void onEnable() override;

  private:
    AppProcess& app_;
};

}  // namespace qv
