#pragma once

// The notes editor's height: at least 180 points, growing with its laid-out text up to a cap of 45 % of the
// window's content height (never under 180, never over 400); taller text scrolls inside. The editor reports each
// layout (text, width, text height, window height); a new height is published on a later turn of the event loop,
// never inside the layout that measured it, and only when it moved by more than half a point.

#include <QObject>
#include <QString>
#include <Qt>
#include <QtQml/qqmlregistration.h>
#include <optional>

class GrowingNotesEditorModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The text height and window height last published; 180 and 700 until the first measurement.
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY heightsChanged)
    Q_PROPERTY(double windowHeight READ windowHeight NOTIFY heightsChanged)
    Q_PROPERTY(double editorHeight READ editorHeight NOTIFY heightsChanged)
    // The editor's line on how the keyboard leaves it, shown while it has the focus.
    Q_PROPERTY(QString keyboardHint READ keyboardHint CONSTANT)

public:
    static constexpr double minimumHeight = 180;
    static constexpr double maximumHeight = 400;
    static constexpr double windowShare = 0.45;
    // The window height assumed while the editor is in no window.
    static constexpr double defaultWindowHeight = 700;
    // The text's inset above and below inside the editor.
    static constexpr double verticalInset = 8;

    explicit GrowingNotesEditorModel(QObject *parent = nullptr);

    double contentHeight() const { return m_contentHeight; }
    double windowHeight() const { return m_windowHeight; }
    double editorHeight() const { return editorHeight(m_contentHeight, m_windowHeight); }

    static double editorHeight(double contentHeight, double windowHeight);
    // The laid-out text's height (used lines plus the empty last line after a trailing break) with the insets,
    // raised to a whole point.
    static double textHeight(double laidOutHeight);
    // Where the caret goes when the text is replaced from outside: none when the shown text is already equal,
    // else the old position, at most the new length (UTF-16 code units, as the editor counts).
    static std::optional<int> caretAfterOutsideChange(const QString &shown, const QString &incoming, int caret);

    // One layout of the editor: its text, the width of its content, the laid-out text's height (without insets)
    // and the window's content height (negative when in no window).
    // QML: caretAfterOutsideChange, -1 for none.
    Q_INVOKABLE static int caretAfterReplacing(const QString &shown, const QString &incoming, int caret)
    {
        return caretAfterOutsideChange(shown, incoming, caret).value_or(-1);
    }
    Q_INVOKABLE void measure(const QString &text, double contentWidth, double laidOutHeight, double windowHeight);

    // What a key does to the keyboard focus in the editor, where Tab inserts a tab: Ctrl+Tab moves it on to the next
    // control and Ctrl+Shift+Tab back to the one before, as in Qt's own text editors, and Escape leaves the editor
    // (the text stays as it is). The Control key is the Mac's Control, not its Command.
    enum class KeyFocusMove { none, next, previous, leave };
    static KeyFocusMove keyFocusMove(int key, Qt::KeyboardModifiers modifiers);
    // QML: keyFocusMove as "next", "previous", "leave" or "" for none.
    Q_INVOKABLE static QString focusMoveForKey(int key, int modifiers);
    static QString keyboardHint();

Q_SIGNALS:
    void heightsChanged();

private:
    void publish(double contentHeight, double windowHeight);

    double m_contentHeight = minimumHeight;
    double m_windowHeight = defaultWindowHeight;
    double m_lastHeight = 0;
    double m_lastWindowHeight = 0;
    QString m_measuredText;
    double m_measuredWidth = -1;
};
