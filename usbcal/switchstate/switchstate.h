#ifndef VELLORAN_SWITCHSTATE_H
#define VELLORAN_SWITCHSTATE_H
/* The switch-state library of the calibration modules, on vexlink: count the modules, name
 * one, switch one to a one-port standard of one of its two sides, or to its thru state.
 * "index" is the module's position in vexlink's list. The texts are caller-owned buffers of
 * 512 bytes, always NUL-terminated. Every function returns 0 on success; otherwise vexlink's
 * status (1 no such module, 2 its memory could not be read, 8 the module refused the switch,
 * 1024 a wait was cancelled), or 1 for arguments it does not know. The switch states the
 * module receives are those of SwitchStates.h; a module that tells its state is asked for it
 * after each switch, and one that stayed where it was has refused the switch (8). */

#ifdef __cplusplus
extern "C" {
#endif

/* The modules found now (0 when none). */
int GetNumberOfVexaModules(void);
/* The model (before its first comma) and the serial number stored in the module. */
int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index);
/* port: 0 side A, 1 side B; standard: 0 open, 1 short, 2 load. */
int SetVexaOnePortState(int port, int standard, int index);
/* Through the module between its ports a and b: 0 and 1 (either order). */
int SetVexaThruState(int a, int b, int index);

/* The calling thread's check that ends the waits of the four calls above (a module that does
 * not answer, another caller holding the modules): asked at least every 100 ms with how long
 * the wait has lasted (ms); nonzero ends the wait and the call returns 1024. Null: none. */
typedef int (*VexaCancelCheck)(void* context, int waitedMs);
void SetVexaCancelCheck(VexaCancelCheck check, void* context);

#ifdef __cplusplus
}
#endif

#endif
