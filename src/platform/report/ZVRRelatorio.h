#pragma once
// The report component: a template, the pipelines it reads, and the device it prints to.
// Pages are rendered once into a page list (Paginas) and handed to the device:
//   "Screen" (the attached viewer), "Printer", "PDFFile", "GraphicFile" (BMP or JPEG by the
//   file's extension, one file per page), "HTMLFile", "HTMLLayerFile", "RTFFile",
//   "ExcelFile" (.xlsx), "LotusFile" (.wk1), "QuattroFile" (.wq1), "ArchiveFile" (.raf, the
//   page list the viewer reopens) and "ReportTextFile" (text for text-mode printers).
// Devices that write one file per page put the page number in place of "xxxxx" in the
// file name (IMGxxxxx.bmp -> IMG00001.bmp), of "xxxx" (IMGxxxx.jpg -> IMG0001.jpg), or
// before the extension when neither is there.
#include "ZVRModelo.h"
#include "ZVRPagina.h"

#include <QHash>
#include <QObject>
#include <functional>

class QPrinter;
class TRBDataPipeline;
class TRBViewer;

class TRBReport : public QObject {
    Q_OBJECT
public:
    explicit TRBReport(QObject* owner = nullptr);
    ~TRBReport() override;

    TRBModelo Modelo;
    // The template file (".rtm"); LoadFromFile/SaveToFile use it.
    QString TemplateFileName;
    void LoadFromFile();
    void SaveToFile();

    // Pipelines by name; "" is the main one. Not owned.
    void DefinePipeline(const QString& nome, TRBDataPipeline* pipeline);
    TRBDataPipeline* Pipeline(const QString& nome = QString()) const;

    QString DeviceType = QStringLiteral("Screen");
    QString TextFileName;
    bool AllowPrintToFile = false;
    bool ShowPrintDialog = true;

    // Drill-down subreports: shown only while expanded.
    bool TemDrillDown() const;
    void ExpandDrillDowns();
    void CollapseDrillDowns();
    bool DrillDownsExpandidos() const { return m_expandido; }

    // Renders the pages (again) from the pipelines.
    void GeraPaginas();
    const QVector<TRBPagina>& Paginas();
    int PageCount();

    // Renders and sends the pages to DeviceType. File devices write TextFileName and need
    // AllowPrintToFile; a printer with ShowPrintDialog asks the print dialog first.
    // Failures throw std::runtime_error with a Portuguese message.
    void Print();
    // Renders and hands the pages to the attached viewer and to OnPageReceive.
    void PrintToDevices();
    std::function<void(const TRBPagina&)> OnPageReceive;

    // Print events of the rendering. BeforeBandPrint answers whether a band prints this time
    // (a band that does not print takes no room); it gets the row the band prints from (for a
    // group footer, the group's last row), or nullptr for a band without rows. OnElementPrint runs for every element placed
    // on a page, with the page's number. OnEndFirstPass runs once, when the pages were made
    // for the first time.
    std::function<bool(const TRBBanda&, const TRBDataPipeline* linha)> BeforeBandPrint;
    std::function<void(const TRBElemento&, int pagina)> OnElementPrint;
    std::function<void()> OnEndFirstPass;

    void DefineViewer(TRBViewer* viewer);
    TRBViewer* Viewer() const { return m_viewer; }

    // Seam of the print dialog: when set it answers instead of the dialog (true = print),
    // and may set the printer up (for example to print into a PDF file).
    static void DefineDialogoImpressao(std::function<bool(QPrinter&)> resposta);

private:
    QHash<QString, TRBDataPipeline*> m_pipelines;
    QVector<TRBPagina> m_paginas;
    bool m_gerado = false;
    bool m_primeiraPassagem = true;
    bool m_expandido = false;
    TRBViewer* m_viewer = nullptr;
};

// Formats a value as reports show it: dates dd/MM/yyyy, numbers by the element's format
// ("#,##0.00" gives 1.234,56), texts as they are.
QString FormataValorRelatorio(const QVariant& valor, const QString& formato);
