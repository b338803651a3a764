/*
 * Builds the controls of one scenario group and wires them to the group's entry in the tables,
 * after which the panel needs no further calls. Values go both ways: follow() carries table
 * changes into the widgets, and Qt signals carry the operator's edits back into the same
 * properties. The lists rely on an order of set-up, since an index can be shown only once its
 * items exist. Controls stand at absolute positions, and the ModBus source alone adds a relay
 * number field.
 */
#include "ui/scenario/scenario_group_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QLabel>
#include <QLineEdit>

#include "core/scenario/scenario_controls.h"
#include "core/scenario/scenario_operations.h"
#include "core/scenario/scenario_tables.h"
#include "ui/lazy_popup_combo_box.h"
#include "ui/scenario/scenario_object_names.h"
#include "ui/subscriptions.h"
#include "ui/widgets.h"

namespace darvent {

namespace {

constexpr int kHeaderPixels = 11;

// Steps and alert groups count from 1, so an s or o left at 0 marks a control that belongs to the
// whole group or the whole step.
QString nameOf(ControlStem stem, Source source, int g, int s = 0, int o = 0)
{
    return scenarioControlName(stem, source, g, s, o);
}

// A check box that follows a flag of the tables and writes the operator's clicks into it.
QCheckBox* boundCheckBox(const QString& name, Property<bool>& flag, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    follow(box, flag, [box](bool on) {
        if (box->isChecked() != on)
            box->setChecked(on);
    });
    // toggled also fires when the follower above calls setChecked. The flag is then set to the
    // value it already has, and the isChecked comparison ends the echo.
    QObject::connect(box, &QCheckBox::toggled, box, [&flag](bool on) { flag.set(on); });
    return box;
}

// A label whose colour follows a colour property.
QLabel* colouredLabel(const QString& name, const QString& text, const Property<Rgb>& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    follow(label, color, [label](const Rgb& c) { setTextColor(label, toQColor(c)); });
    return label;
}

// A drop-down list whose chosen index follows and sets an index property.
QComboBox* boundCombo(const QString& name, Property<int>& index, QWidget* parent)
{
    auto* combo = new LazyPopupComboBox(parent);
    combo->setObjectName(name);
    // activated comes from the operator's choice alone, not from clear() or setCurrentIndex(), so
    // refilling the list cannot overwrite the stored index. The other direction is left to
    // followIndex.
    QObject::connect(combo, &QComboBox::activated, combo, [&index](int i) { index.set(i); });
    return combo;
}

// Numbers whose file is missing are red in the list, and so is the closed box when one of
// them is chosen; the choice itself stays.
void showMissingMessages(QComboBox* combo, const std::vector<bool>& missing, const QPalette& plain)
{
    // Indexes count from 0 while the texts count from 1: with missing = {false, true} the item
    // reading "2" turns red. An index of -1 or one past the vector's end counts as present.
    const auto gone = [&missing](int i) {
        return i >= 0 && static_cast<std::size_t>(i) < missing.size() && missing[static_cast<std::size_t>(i)];
    };
    // An empty QVariant takes away the red of an earlier call, so a file that has come back loses
    // its mark.
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemData(i, gone(i) ? QVariant(QBrush(toQColor(colors::kRed))) : QVariant(), Qt::ForegroundRole);
    if (gone(combo->currentIndex()))
        setTextColor(combo, toQColor(colors::kRed));
    else
        combo->setPalette(plain);
}

// An index past the end of the list shows a blank box while the property keeps its value: index 7
// in a list of 5 gives -1. Call it once the items are in, or a valid index shows blank too.
void followIndex(QComboBox* combo, const Property<int>& index)
{
    follow(combo, index, [combo](int i) {
        if (combo->currentIndex() != i)
            combo->setCurrentIndex(i < combo->count() ? i : -1);
    });
}

} // namespace

ScenarioGroupPanel::ScenarioGroupPanel(Source source, int g, ScenarioTables& tables, ScenarioOperations& operations,
                                       QWidget* parent)
    : QFrame(parent)
{
    namespace L = scenario_layout;
    setObjectName(scenarioGroupPanelName(source, g));
    resize(L::kPanelWidth, L::kPanelHeight);
    // Without this the Window colour set below would not be painted, as a child widget otherwise
    // lets its parent's background through.
    setAutoFillBackground(true);
    follow(this, tables.panelColor, [this](const Rgb& c) {
        QPalette p = palette();
        p.setColor(QPalette::Window, toQColor(c));
        setPalette(p);
    });
    follow(this, tables.panelsEnabled, [this](bool on) { setEnabled(on); });

    // The handlers below keep references to this group, its steps and their properties, so the
    // tables must outlive the panel and must not move these objects.
    auto& group = tables.table(source).group(g);
    const bool modbus = source == Source::MB;

    // Header row.
    struct Header {
        const char* text;
        int left;
    };
    const Header headers[] = {{modbus ? "Номер реле" : "Номер клеммы", 6},
                              {"Шаг", 150},
                              {"Сообщение", 192},
                              {"Кол. повторов", 275},
                              {"Оповещать группы", 372}};
    // A size under the controls' own, so each caption stays within its column ("Кол. повторов"
    // is wider than its drop-down list).
    for (const auto& h : headers) {
        auto* label = new QLabel(QString::fromUtf8(h.text), this);
        setTextColor(label, Qt::white);
        setTextLook(label, true, kHeaderPixels);
        label->move(h.left, L::kHeaderTop);
    }

    const int firstRow = L::kStepTops[0];
    auto* lamp = new Lamp(nameOf(ControlStem::InputLamp, source, g), this);
    lamp->setGeometry(6, firstRow + 5, 10, 10);
    bindLamp(group.inputLamp, lamp);
    auto* enabled = boundCheckBox(nameOf(ControlStem::InGroup, source, g), group.enabled, this);
    enabled->move(20, firstRow + 2);
    // clicked, unlike toggled, stays silent when the tables change the box. It comes after
    // toggled, so group.enabled already holds the new state when the operation runs.
    if (modbus)
        connect(enabled, &QCheckBox::clicked, this, [&operations, g] { operations.modbusGroupClicked(g); });
    auto* label = colouredLabel(nameOf(ControlStem::GroupLabel, source, g), QString::fromStdString(group.labelText),
                                group.labelColor, this);
    // The narrower ModBus label ends at 110, just before the relay field at 112, which itself ends
    // at 146, short of the step boxes at 150.
    label->setGeometry(36, firstRow + 2, modbus ? 74 : 104, 18);
    if (modbus) {
        auto* relay = new QLineEdit(this);
        relay->setObjectName(nameOf(ControlStem::SetNRele, source, g));
        // Digits only; the ModBus line's rule corrects the number as it is typed.
        relay->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), relay));
        relay->setGeometry(112, firstRow, 34, 21);
        // The comparison matters while typing: setText would send the cursor to the end even when
        // the text is the same.
        follow(relay, group.relayNumber, [relay](const std::string& text) {
            if (relay->text().toStdString() != text)
                relay->setText(QString::fromStdString(text));
        });
        follow(relay, group.relayEnabled, [relay](bool on) { relay->setEnabled(on); });
        // textEdited ignores setText, so a number written by the follower is not sent back.
        connect(relay, &QLineEdit::textEdited, relay,
                [&group](const QString& text) { group.relayNumber.set(text.toStdString()); });
    }

    for (int s = 1; s <= kStepsPerGroup; ++s) {
        auto& step = group.step(s);
        // Steps count from 1 and the array from 0: step 1 takes kStepTops[0], the row shared with
        // the lamp and group label.
        const int top = L::kStepTops[static_cast<std::size_t>(s - 1)];
        boundCheckBox(nameOf(ControlStem::Step, source, g, s), step.armed, this)->move(150, top + 2);
        colouredLabel(nameOf(ControlStem::StepLabel, source, g, s), QString::number(s), step.labelColor, this)
            ->setGeometry(168, top + 2, 14, 18);

        auto* message = boundCombo(nameOf(ControlStem::NMessage, source, g, s), step.message, this);
        message->setGeometry(192, top, L::kMessageWidth, 22);
        // Copied before anything can colour the box red, so that it can restore the normal look
        // later.
        const QPalette plain = message->palette();
        follow(message, tables.messageCount, [message, &step, &tables, plain](int n) {
            message->clear();
            for (int i = 1; i <= n; ++i)
                message->addItem(QString::number(i));
            // clear() dropped the choice, so it is taken again from the property. A stored 4 shows
            // "5" when n is 5 and blank when n is 4, and returns once the list is long enough.
            message->setCurrentIndex(step.message.get() < n ? step.message.get() : -1);
            showMissingMessages(message, tables.messageMissing.get(), plain);
        });
        followIndex(message, step.message);
        follow(message, tables.messageMissing,
               [message, plain](const std::vector<bool>& missing) { showMissingMessages(message, missing, plain); });
        // The colour is judged by the box's current index, not by the value passed in, so it is
        // right only after followIndex has moved the box.
        follow(message, step.message,
               [message, &tables, plain](int) { showMissingMessages(message, tables.messageMissing.get(), plain); });

        auto* repeat = boundCombo(nameOf(ControlStem::CountPovt, source, g, s), step.repeatIndex, this);
        repeat->setGeometry(275, top, L::kRepeatWidth, 22);
        for (int i = 1; i <= 5; ++i)
            repeat->addItem(QString::number(i));
        // Follows the filling loop, so a stored index from 0 to 4 finds its item, "1" to "5".
        followIndex(repeat, step.repeatIndex);

        for (int o = 1; o <= kAlertGroupsPerStep; ++o) {
            const int left = 372 + (o - 1) * L::kAlertBoxPitch;
            boundCheckBox(nameOf(ControlStem::OutGroup, source, g, s, o),
                          step.alertGroups[static_cast<std::size_t>(o - 1)], this)
                ->move(left, top + 2);
            auto* number = new QLabel(QString::number(o), this);
            setTextColor(number, Qt::white);
            number->move(left + 17, top + 3);
        }
    }
}

} // namespace darvent
