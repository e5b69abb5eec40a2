#ifndef VELLORAN_VEXLINK_H
#define VELLORAN_VEXLINK_H
/* vexlink: calibration modules on USB. Every function returns a status code:
 *   0 success, 1 bad module index or name, or module not openable (WriteModuleData: 64),
 *   2 a memory read failed, 8 the module refused a request, 128 a memory write failed,
 *   512 the module's protocol level does not offer the operation, 1024 the caller's cancel
 *   check (SetWaitCancelCheck) ended a wait of the call.
 * "index" is the module's position in the list (0-based; 127 or more, or not below
 * GetModuleCount(), is refused). Model and serial texts are NUL-terminated Windows-1252.
 * Addresses and lengths are bytes of the module memory; a range that would pass address
 * 0xFFFFFFFF is refused (2 for reads, 128 for writes). All calls of all processes of one
 * user login run one at a time. */

#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A text output: always NUL-terminated, cut to fit. */
typedef struct VexlinkString {
    wchar_t text[32];
} VexlinkString;

int ReadModule(unsigned char* buffer, int index, int reserved); /* 262144 bytes from 0 */
int SetState(int state, int index, int reserved);
int ReadModule1K(unsigned char* buffer, int index, int reserved); /* 1024 bytes from 0 */
int Reset(int ignored1, int ignored2);
int ReadModuleData(unsigned char* buffer, int index, unsigned int length, unsigned int offset);
int WriteModuleData(const unsigned char* data, int index, unsigned int length,
                    unsigned int address);
int EraseSector(int sector, int index, int reserved); /* 4096-byte sector, low 8 bits */
void DestroyUSBVexaDevChangeListener(void);
int EraseSectorOfNamedModule(const char* model, const char* serial, int sector);
int GetAPIRevisionFromNamedModule(const char* model, const char* serial, unsigned short* level);
int GetFirmwareRevisionOfNamedModule(const char* model, const char* serial,
                                     VexlinkString* firstRevision, VexlinkString* secondRevision,
                                     VexlinkString* firstText, VexlinkString* secondText);
int GetHeaterStateOnNamedModule(const char* model, const char* serial, unsigned char* on);
int GetIndexOfNamedModule(const char* model, const char* serial); /* index or -1 */
int GetLEDBlinkStateFromNamedModule(const char* model, const char* serial, int led,
                                    unsigned char* on, unsigned short* period);
int GetLEDBrightnessRGBFromNamedModule(const char* model, const char* serial, int led,
                                       unsigned char* red, unsigned char* green,
                                       unsigned char* blue);
int GetMicrocircuitTempConditionFromNamedModule(const char* model, const char* serial,
                                                unsigned char* condition);
int GetMicrocircuitTemperatureFromNamedModule(const char* model, const char* serial,
                                              float* temperature);
int GetModuleAPIRevision(unsigned short* level, int index); /* level 1, 2 or 3 */
int GetModuleCount(void);
int GetModuleFirmwareRevision(VexlinkString* firstRevision, VexlinkString* secondRevision,
                              VexlinkString* firstText, VexlinkString* secondText, int index);
int GetModuleHeaterState(unsigned char* on, int index);
int GetModuleLEDBlinkState(int led, unsigned char* on, unsigned short* period, int index);
int GetModuleLEDBrightnessRGB(int led, unsigned char* red, unsigned char* green,
                              unsigned char* blue, int index);
int GetModuleMicrocircuitTempCondition(unsigned char* condition, int index);
int GetModuleMicrocircuitTemperature(float* temperature, int index);
int GetModuleTemperatureAndHumidity(float* temperature, float* humidity, int index);
int GetState(unsigned short* state, int index, int reserved);
int GetStateOnNamedModule(const char* model, const char* serial, unsigned short* state);
int GetTemperatureAndHumidityFromNamedModule(const char* model, const char* serial,
                                             float* temperature, float* humidity);
int IsDataInThisBlock(const unsigned char* data, unsigned int length); /* 1: not all 0xFF */
int ReadDataFromNamedModule(const char* model, const char* serial, unsigned char* buffer,
                            unsigned int length, unsigned int offset);
int SetHeaterStateOnNamedModule(const char* model, const char* serial, int on);
int SetLEDBlinkStateFromNamedModule(const char* model, const char* serial, int led, int on,
                                    int period);
int SetLEDBrightnessRGBFromNamedModule(const char* model, const char* serial, int led,
                                       unsigned char red, unsigned char green, unsigned char blue);
int SetModuleHeaterState(int on, int index);
int SetModuleLEDBlinkState(int led, int on, int period, int index);
int SetModuleLEDBrightnessRGB(int led, unsigned char red, unsigned char green, unsigned char blue,
                              int index);
int SetStateOnNamedModule(const char* model, const char* serial, int state);
int WriteDataToNamedModule(const char* model, const char* serial, const unsigned char* data,
                           unsigned int length, unsigned int address);

/* Beyond the interface above: the calling thread's check that ends a wait of its calls (for
 * a module's answer that does not come, or for another caller's hold of the lock). Asked at
 * least every 100 ms with how long the wait has lasted (ms); nonzero ends the wait and the
 * call returns 1024. Null: none. Waits on other threads never ask it. Without a check, a
 * module served by another process that stays silent for 120 s fails the request. */
typedef int (*VexlinkCancelCheck)(void* context, int waitedMs);
void SetWaitCancelCheck(VexlinkCancelCheck check, void* context);

#ifdef __cplusplus
}
#endif

#endif
