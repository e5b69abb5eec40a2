#pragma once
// Where the undoable chart, trace, memory and channel commands find their charts: the chart
// document itself, or the chart view that shows one. A command takes either and works on the
// document, so the same commands run with a window and without one.

class CChartDocument;

class IChartDocumentSource {
public:
    virtual ~IChartDocumentSource() = default;
    virtual CChartDocument& GetChartDocument() = 0;

protected:
    IChartDocumentSource() = default;
    IChartDocumentSource(const IChartDocumentSource&) = default;
    IChartDocumentSource& operator=(const IChartDocumentSource&) = default;
};

// The document of source; null for a null source.
CChartDocument* ChartDocumentOf(IChartDocumentSource* source);
