#pragma once
// Waits for an outside answer on the user-interface thread: the issuing program's answer
// file in the NF-e exchange folder, the branch middleware's HTTP reply (NF-e events, the
// CPF/CNPJ query), the FTP server of the electronic orders.
//
// While a wait lasts the windows keep painting and timers keep running, but the program
// takes no keyboard or mouse input: key presses, clicks, double clicks, the wheel,
// shortcuts, context menus and the window manager's close are dropped, not kept for later.
// So a second F12 or click on the button that started the wait neither starts the same
// action again during the wait nor once the answer has come. A modal window that opens
// while a wait runs (a message shown from a timer) takes input as usual: modality keeps the
// rest out, and it must be possible to close it. The mouse shows the busy cursor meanwhile.
// Waits nest; input is taken again when the outermost one ends.
//
//     TEsperaExterna::Pausa(3000);                       // between two looks at a folder
//     QEventLoop laco;                                   // a reply's finished() quits it
//     connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
//     TEsperaExterna::Roda(laco);
//     TEsperaExterna::Executa([&] { curl_easy_perform(c); });  // a blocking call
//
// Executa runs the call on a thread of its own while this thread waits as above; the call
// must not touch widgets or objects of this thread. What it throws is thrown here. Without
// an application object, or off the user-interface thread, the three simply wait.
#include <functional>

class QEventLoop;

class TEsperaExterna {
public:
    // Input is dropped from construction to destruction.
    TEsperaExterna();
    ~TEsperaExterna();
    TEsperaExterna(const TEsperaExterna&) = delete;
    TEsperaExterna& operator=(const TEsperaExterna&) = delete;

    // True while some wait is running.
    static bool EmEspera();

    static void Pausa(int milissegundos);
    static void Roda(QEventLoop& laco);
    static void Executa(const std::function<void()>& chamada);
};
