#pragma once

#include <QColor>
#include <QString>

#include "ui/TFrmBase.h"

class QCheckBox;
class QColorDialog;
class QComboBox;
class QFrame;
class QLabel;
class QSlider;
class QSpinBox;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace viewer::text {
class TextFontDialog;
class TextLayer;
struct TextStyle;
}  // namespace viewer::text

// "为照片添加文字": text boxes placed over the photo of PhotoFile, styled, and burnt into its
// pixels by "应用(&S)", which rewrites PhotoFile and sets ApplyResult to "YES". Closing
// discards boxes not yet applied. The caller reloads PhotoFile when ApplyResult is "YES".
//
// While a box's in-place editor is open, every key (Delete and Enter included) goes to the
// editor; otherwise Delete removes the selected boxes.
class TFrm_AddText final : public TFrmBase {
    Q_OBJECT
public:
    explicit TFrm_AddText(QWidget* parent = nullptr);
    ~TFrm_AddText() override;

    QString PhotoFile;
    QString ApplyResult;

    viewer::text::TextLayer* ImageEnVect1;
    QToolBar* ToolBar1;
    QToolButton* ToolButton1;   // 添加文字框
    QToolButton* ToolButton2;   // 选择文字框
    QToolButton* ToolButton13;  // 删除文字框
    QToolButton* ToolButton9;   // 放大照片
    QToolButton* ToolButton11;  // 缩小照片
    QToolButton* ToolButtonUndo;
    QToolButton* ToolButtonRedo;
    QToolButton* ToolButton7;  // 应用(&S)
    QToolButton* tbClose;
    QFrame* Panel2;
    QFrame* Panel3;
    QToolButton* SpeedButton1;
    QComboBox* ComboBox3;
    QSpinBox* Edit2;
    QComboBox* ComboBox2;
    QCheckBox* CheckBox1;
    QSlider* TrackBar1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QCheckBox* CheckBox2;
    QSpinBox* Edit1;
    QSpinBox* Edit3;
    QSlider* TrackBar2;
    QLabel* LbZoom;
    QStatusBar* StatusBar1;
    QColorDialog* ColorDialog1;
    viewer::text::TextFontDialog* FontDialog1;

    QColor textColor() const { return m_textColor; }
    QColor backgroundColor() const { return m_backColor; }

    void ComboBox1Change();
    void Panel2Click();
    void Panel3Click();
    void SpeedButton1Click();
    void TrackBar1Change();
    void TrackBar2Change();
    void ToolButton1Click();
    void ToolButton2Click();
    void ToolButton9Click();
    void ToolButton11Click();
    void ToolButton13Click();
    void ToolButton7Click();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool FormKeyPress(QKeyEvent* event) override;

private:
    void buildSettings(QWidget* panel);
    void applySettings(viewer::text::TextStyle& style) const;
    void setSwatch(QFrame* swatch, const QColor& color);
    void onSelectionChanged();
    bool pickColor(QColor& color);
    void resetPlacing();

    QColor m_textColor = Qt::black;
    QColor m_backColor = Qt::white;
    bool m_ownDialogOpen = false;
    QString m_loadError;
};

namespace viewer::text {
// Shows the text dialog on photoFile modally; true when it wrote text into the file.
bool runAddTextDialog(QWidget* parent, const QString& photoFile);
}  // namespace viewer::text
