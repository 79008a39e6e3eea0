// A library the dependent game stand-in imports, so that a test can leave it out.
extern "C" __declspec(dllexport) int standin_game_dependency_value()
{
    return 7;
}
