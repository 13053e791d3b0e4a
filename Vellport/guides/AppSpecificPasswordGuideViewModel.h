#pragma once

// The steps of the app-specific password guide: the step shown (1 to 7) with its title, instruction and the
// content height its illustration needs, and the host's reactions. Every assignment of the step, also to the
// same value, asks the host to resize the panel. Main thread only.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

class AppSpecificPasswordGuideViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the guide's controller.")
    Q_PROPERTY(int currentStep READ currentStep WRITE setCurrentStep NOTIFY currentStepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(bool isPreview READ isPreview CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY currentStepChanged)
    Q_PROPERTY(QString instruction READ instruction NOTIFY currentStepChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY currentStepChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY currentStepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY currentStepChanged)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY currentStepChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY currentStepChanged)

public:
    // The account website's home page and its support article on app-specific passwords.
    static inline const QUrl accountPageURL = QUrl(QStringLiteral("https://account.apple.com/"));
    static inline const QUrl instructionsURL = QUrl(QStringLiteral("https://support.apple.com/en-us/102654"));

    explicit AppSpecificPasswordGuideViewModel(int stepCount = 7, bool isPreview = false, QObject *parent = nullptr);

    int currentStep() const { return m_currentStep; }
    void setCurrentStep(int step);
    int stepCount() const { return m_stepCount; }
    bool isPreview() const { return m_isPreview; }

    std::function<void()> onLayoutChange;
    std::function<void()> onDone;
    // Opens a web page in the browser.
    std::function<void(const QUrl &)> openURL;

    // The step's texts and content height; every value other than 1 to 6 takes the last step's.
    static QString title(int step);
    static QString instruction(int step);
    static double contentHeight(int step);
    QString title() const { return title(m_currentStep); }
    QString instruction() const { return instruction(m_currentStep); }
    double contentHeight() const { return contentHeight(m_currentStep); }
    // "3 of 7".
    QString counterText() const;
    bool canGoBack() const { return m_currentStep >= 2; }
    bool isLastStep() const { return m_currentStep == m_stepCount; }
    // "Next", or "Return to Credentials" at the last step.
    QString primaryTitle() const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    // The footer's primary button: Next, or at the last step the return to the credentials sheet (nothing in a
    // preview).
    Q_INVOKABLE void primary();
    Q_INVOKABLE void returnToCredentials();
    // The card's "Open Apple Account" button and its support link; nothing in a preview.
    Q_INVOKABLE void openAccountPage();
    Q_INVOKABLE void openInstructions();

Q_SIGNALS:
    void currentStepChanged();

private:
    int m_currentStep = 1;
    int m_stepCount = 7;
    bool m_isPreview = false;
};
