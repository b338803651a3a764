// The simulator window of the demo mode: switches for the simulated installation (contacts,
// groups, block and console faults, line trouble, adapters) and a read-out of what it received.
#pragma once

#include "platform/sim/controller_model.h"
#include "platform/sim/sim_adapter_driver.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace darvent {

class Lamp;
class ModbusDeviceModel;

class SimWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;

    // With a ModBus device the window also switches its relays, its silence and its
    // exception answers.
    SimWindow(SimAdapterDriver& driver, ControllerModel& model, QWidget* parent = nullptr,
              ModbusDeviceModel* modbus = nullptr);

    // Brings the read-outs up to date with the model (the refresh timer does this too).
    void refresh();

private:
    QWidget* buildDkBox();
    QWidget* buildKcBox();
    QWidget* buildBlockBox();
    QWidget* buildConsoleBox();
    QWidget* buildLineBox();
    QWidget* buildCommandBox();
    QWidget* buildModbusBox();
    void loadDkContacts();
    void loadBlock();
    void loadConsoles();
    int currentBlock() const;

    SimAdapterDriver& m_driver;
    ControllerModel& m_model;
    ModbusDeviceModel* m_modbus = nullptr;

    QSpinBox* m_dkAddress = nullptr;
    QLabel* m_dkSelected = nullptr;
    std::array<QPushButton*, ControllerModel::kDkContactCount> m_dkContacts{};
    std::array<QPushButton*, ControllerModel::kContactGroupCount> m_kcGroups{};

    QSpinBox* m_blockNumber = nullptr;
    QCheckBox* m_blockPresent = nullptr;
    QPushButton* m_blockBattery = nullptr;
    QSpinBox* m_blockGroup = nullptr;
    QSpinBox* m_blockDisplay = nullptr;
    std::array<QPushButton*, 8> m_lineFaults{};
    std::array<Lamp*, 8> m_zoneLamps{};

    std::array<QPushButton*, ControllerModel::kConsoleCount> m_consolePresent{};
    std::array<QPushButton*, ControllerModel::kConsoleCount> m_consoleFault{};

    QPushButton* m_silent = nullptr;
    QPushButton* m_garbage = nullptr;
    QPushButton* m_unplug = nullptr;

    QPlainTextEdit* m_commandLog = nullptr;
    QLabel* m_summary = nullptr;
    QTimer* m_refreshTimer = nullptr;
    std::uint32_t m_shownCommands = 0;
};

} // namespace darvent
